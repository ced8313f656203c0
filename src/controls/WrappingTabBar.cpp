#include "WrappingTabBar.h"

#include <QFontMetrics>
#include <QStyleOptionTab>

#include <vector>

WrappingTabBar::WrappingTabBar(QWidget* parent) : QTabBar(parent)
{
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

QString WrappingTabBar::shownText(int index) const
{
    // Measured once for each caption, font and resolution: the tabs are drawn far more often.
    const QString text = tabText(index);
    const QString clave = text + QLatin1Char('\x1f') + font().key() + QLatin1Char('\x1f') + QString::number(logicalDpiX());
    if (const auto found = partidos_.constFind(clave); found != partidos_.constEnd()) return *found;
    const QString shown = parte(text);
    partidos_.insert(clave, shown);
    return shown;
}

QString WrappingTabBar::parte(const QString& text) const
{
    const QFontMetrics fm = fontMetrics();
    QString best = text;
    int bestWidth = fm.size(Qt::TextShowMnemonic, text).width();
    const auto prueba = [&](const QString& lineas) {
        const int width = fm.size(Qt::TextShowMnemonic, lineas).width();
        if (width < bestWidth) {
            best = lineas;
            bestWidth = width;
        }
    };
    // Each place a caption may break: a blank with words on both sides.
    std::vector<qsizetype> blancos;
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0; blank = text.indexOf(QLatin1Char(' '), blank + 1))
        if (!text.left(blank).trimmed().isEmpty() && !text.mid(blank + 1).trimmed().isEmpty()) blancos.push_back(blank);
    const auto tramo = [&text](qsizetype desde, qsizetype hasta) { return text.mid(desde, hasta - desde).trimmed(); };
    // Two lines, then three where they make the tab narrower still.
    for (std::size_t i = 0; i < blancos.size(); ++i)
        prueba(tramo(0, blancos[i]) + QLatin1Char('\n') + tramo(blancos[i] + 1, text.size()));
    for (std::size_t i = 0; i < blancos.size(); ++i)
        for (std::size_t j = i + 1; j < blancos.size(); ++j) {
            const QString medio = tramo(blancos[i] + 1, blancos[j]);
            if (medio.isEmpty()) continue;
            prueba(tramo(0, blancos[i]) + QLatin1Char('\n') + medio + QLatin1Char('\n') + tramo(blancos[j] + 1, text.size()));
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
