#pragma once

#include <QLineEdit>
#include <QString>

#include <vector>

class QMouseEvent;

// The masked edit box: a box of fixed places, each shown by the mask's blank character
// until typed ("0000;_" shows "____"). The mask only lays out the places; what a place
// admits is the box's key filter's rule (EntryKeys::filterKeys).
//
// A click leaves the caret where the next character typed is taken. A click into the
// blanks after the last typed character (anywhere into an empty box, as Tab into it) puts
// the caret on the first of them, the box's first free place there: what is typed next
// fills the box from that place instead of being lost beyond its last place. A click
// among typed characters, or one that selects, leaves the caret where it fell.
class CajaConMascara : public QLineEdit {
    Q_OBJECT
public:
    // `mascara` as QLineEdit::setInputMask takes it.
    explicit CajaConMascara(const QString& mascara, QWidget* parent = nullptr);

    // Of every position of the shown text, whether it is a place to type (not a literal
    // of the mask).
    static std::vector<bool> lugares(const QString& mascara);
    // The position a caret at `posicion` of `mostrado` is taken to: the first blank of
    // the run of blanks (and literals) it stands in at the end of the text, or `posicion`.
    static int primerLugarLibre(const QString& mostrado, const std::vector<bool>& lugares, QChar blanco,
                                int posicion);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
