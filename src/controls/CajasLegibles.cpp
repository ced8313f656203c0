#include "CajasLegibles.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

double canal(int valor)
{
    const double c = valor / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminancia(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * canal(rgb.red()) + 0.7152 * canal(rgb.green()) + 0.0722 * canal(rgb.blue());
}

QColor mezcla(const QColor& desde, const QColor& hacia, double parte)
{
    const auto paso = [parte](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * parte)); };
    const QColor a = desde.toRgb();
    const QColor b = hacia.toRgb();
    return QColor(paso(a.red(), b.red()), paso(a.green(), b.green()), paso(a.blue(), b.blue()));
}

bool esCaja(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

double CajasLegibles::contraste(const QColor& a, const QColor& b)
{
    const double la = luminancia(a);
    const double lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CajasLegibles::textoLegible(const QColor& texto, const QColor& fondo)
{
    if (contraste(texto, fondo) >= kContrasteMinimo) return texto;
    // Black or white, whichever stands further from the background, reaches the
    // minimum on any background (4.58:1 at worst); the text goes toward it only as far as
    // it must, with a little to spare for the screen's rounding.
    constexpr double kObjetivo = kContrasteMinimo + 0.05;
    const QColor extremo = contraste(Qt::black, fondo) >= contraste(Qt::white, fondo) ? QColor(Qt::black)
                                                                                       : QColor(Qt::white);
    constexpr int kPasos = 64;
    for (int paso = 1; paso < kPasos; ++paso) {
        const QColor candidato = mezcla(texto, extremo, static_cast<double>(paso) / kPasos);
        if (contraste(candidato, fondo) >= kObjetivo) return candidato;
    }
    return extremo;
}

void CajasLegibles::ajusta(QWidget* widget)
{
    if (!widget || !esCaja(widget)) return;
    QPalette paleta = widget->palette();
    bool cambia = false;
    // A list that cannot be typed into shows its item on its button face.
    const auto* lista = qobject_cast<const QComboBox*>(widget);
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pares[] = {{QPalette::Text, QPalette::Base},
                                                                         {QPalette::ButtonText, QPalette::Button}};
    const std::size_t cuantos = lista && !lista->isEditable() ? 2 : 1;
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (std::size_t i = 0; i < cuantos; ++i) {
            const auto& [texto, fondo] = pares[i];
            const QColor actual = paleta.color(grupo, texto);
            const QColor legible = textoLegible(actual, paleta.color(grupo, fondo));
            if (legible == actual) continue;
            paleta.setColor(grupo, texto, legible);
            cambia = true;
        }
    }
    if (cambia) widget->setPalette(paleta);
}

bool CajasLegibles::eventFilter(QObject* watched, QEvent* event)
{
    // A box's palette is final once the style has polished it, and changes only with a
    // PaletteChange (a screen's back colour, the desktop's palette); setting the corrected
    // palette sends one more, which then finds nothing to correct.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::PaletteChange) && watched->isWidgetType())
        ajusta(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}
