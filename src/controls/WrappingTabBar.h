#pragma once

#include <QHash>
#include <QString>
#include <QTabBar>

class QStyleOptionTab;

// A tab bar whose tabs all show side by side with their captions whole: a caption with
// blanks is drawn on two lines, or three where that is narrower still, broken at the
// blanks that give the narrowest tab, so the row of tabs needs no scroll arrows and
// nothing is elided. The tabs' texts, access keys and indices are those set on the bar;
// only the drawing breaks the line.
class WrappingTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit WrappingTabBar(QWidget* parent = nullptr);

    // The caption of a tab as it is drawn (a line feed where it breaks).
    QString shownText(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;

private:
    // `text` broken where it makes the narrowest tab in the bar's font.
    QString parte(const QString& text) const;
    // Each caption as drawn, by caption, font and resolution.
    mutable QHash<QString, QString> partidos_;
};
