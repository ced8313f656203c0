/*
 * A QLineEdit with an input mask in which a plain left click that lands among empty places moves
 * the caret back to the first empty place after what has been typed. lugares maps the mask to its
 * typed places and literals, partes gives the blank character, and primerLugarLibre picks the
 * caret's position from the displayed text.
 */
#include "CajaConMascara.h"

#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace {

// The mask characters that stand for a place (QLineEdit::inputMask).
bool esLugar(QChar c) { return QStringLiteral("AaNnXx90Dd#HhBb").contains(c); }

// The mask without its blank character, and the blank character (a blank when none).
std::pair<QString, QChar> partes(const QString& mascara)
{
    // "99/99;_" gives {"99/99", '_'}; "99" and "99;" both give a blank as their blank character.
    const qsizetype corte = mascara.indexOf(QLatin1Char(';'));
    if (corte < 0) return {mascara, QLatin1Char(' ')};
    return {mascara.left(corte), corte + 1 < mascara.size() ? mascara.at(corte + 1) : QLatin1Char(' ')};
}

} // namespace

CajaConMascara::CajaConMascara(const QString& mascara, QWidget* parent) : QLineEdit(parent)
{
    setInputMask(mascara);
}

std::vector<bool> CajaConMascara::lugares(const QString& mascara)
{
    std::vector<bool> lugares;
    bool escapado = false;
    for (const QChar c : partes(mascara).first) {
        // An escaped character is a literal that is shown but holds no place.
        if (escapado) {
            lugares.push_back(false);
            escapado = false;
        } else if (c == QLatin1Char('\\')) {
            escapado = true;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
            continue; // a change of case, no position
        } else {
            // "99/99" gives true, true, false, true, true.
            lugares.push_back(esLugar(c));
        }
    }
    return lugares;
}

int CajaConMascara::primerLugarLibre(const QString& mostrado, const std::vector<bool>& lugares, QChar blanco,
                                     int posicion)
{
    const int largo = static_cast<int>(std::min(lugares.size(), static_cast<std::size_t>(mostrado.size())));
    const auto lugar = [&](int i) { return static_cast<bool>(lugares[static_cast<std::size_t>(i)]); };
    const auto libre = [&](int i) { return !lugar(i) || mostrado.at(i) == blanco; };
    posicion = std::clamp(posicion, 0, largo);
    // Any typed character after the caret leaves the caret where it is.
    for (int i = posicion; i < largo; ++i)
        if (!libre(i)) return posicion; // a typed character follows: the caret stays
    // Walks back over free cells, then forward past literals. For "99/99;_" showing "1_/__" with
    // the caret at 4, it walks back to 1, which is a place, so the result is 1.
    int primero = posicion;
    while (primero > 0 && libre(primero - 1)) --primero;
    while (primero < largo && !lugar(primero)) ++primero;
    // The caret is only ever moved to the left.
    return std::min(primero, posicion);
}

void CajaConMascara::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The base class places the caret first; a click that selected text, or a box with no mask, is
    // left as it is.
    if (event->button() != Qt::LeftButton || hasSelectedText() || inputMask().isEmpty()) return;
    const int destino =
        primerLugarLibre(displayText(), lugares(inputMask()), partes(inputMask()).second, cursorPosition());
    if (destino != cursorPosition()) setCursorPosition(destino);
}
