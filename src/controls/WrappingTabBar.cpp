#include "WrappingTabBar.h"

#include <QFontMetrics>
#include <QStyleOptionTab>

WrappingTabBar::WrappingTabBar(QWidget* parent) : QTabBar(parent)
{
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

QString WrappingTabBar::shownText(int index) const
{
    const QString text = tabText(index);
    const QFontMetrics fm = fontMetrics();
    QString best = text;
    int bestWidth = fm.size(Qt::TextShowMnemonic, text).width();
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0; blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        const QString first = text.left(blank).trimmed();
        const QString second = text.mid(blank + 1).trimmed();
        if (first.isEmpty() || second.isEmpty()) continue;
        const QString lines = first + QLatin1Char('\n') + second;
        const int width = fm.size(Qt::TextShowMnemonic, lines).width();
        if (width < bestWidth) {
            best = lines;
            bestWidth = width;
        }
    }
    return best;
}

QSize WrappingTabBar::tabSizeHint(int index) const
{
    // The style's hint for the caption on one line, with the room of the lines drawn.
    const QSize hint = QTabBar::tabSizeHint(index);
    const QFontMetrics fm = fontMetrics();
    const QSize oneLine = fm.size(Qt::TextShowMnemonic, tabText(index));
    const QSize shown = fm.size(Qt::TextShowMnemonic, shownText(index));
    return hint + (shown - oneLine);
}

QSize WrappingTabBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void WrappingTabBar::initStyleOption(QStyleOptionTab* option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    option->text = shownText(tabIndex);
}
