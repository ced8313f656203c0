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
    const QString text = tabText(index);
    const QFontMetrics fm = fontMetrics();
    const auto ancho = [&fm](const QString& lineas) { return fm.size(Qt::TextShowMnemonic, lineas).width(); };
    // Each place a caption may break: a blank with words on both sides.
    std::vector<qsizetype> blancos;
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0; blank = text.indexOf(QLatin1Char(' '), blank + 1))
        if (!text.left(blank).trimmed().isEmpty() && !text.mid(blank + 1).trimmed().isEmpty()) blancos.push_back(blank);
    const auto parte = [&text](qsizetype desde, qsizetype hasta) { return text.mid(desde, hasta - desde).trimmed(); };
    QString best = text;
    int bestWidth = ancho(text);
    // Two lines, then three where they make the tab narrower still.
    for (std::size_t i = 0; i < blancos.size(); ++i) {
        const QString dos = parte(0, blancos[i]) + QLatin1Char('\n') + parte(blancos[i] + 1, text.size());
        if (ancho(dos) < bestWidth) {
            best = dos;
            bestWidth = ancho(dos);
        }
    }
    for (std::size_t i = 0; i < blancos.size(); ++i)
        for (std::size_t j = i + 1; j < blancos.size(); ++j) {
            const QString medio = parte(blancos[i] + 1, blancos[j]);
            if (medio.isEmpty()) continue;
            const QString tres = parte(0, blancos[i]) + QLatin1Char('\n') + medio + QLatin1Char('\n') +
                                 parte(blancos[j] + 1, text.size());
            if (ancho(tres) < bestWidth) {
                best = tres;
                bestWidth = ancho(tres);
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
