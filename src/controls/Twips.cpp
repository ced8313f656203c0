/*
 * Converts between twips and pixels by scaling with a logical DPI: the widget's, else the primary
 * screen's, else 96. The X and Y helpers pick the axis, and the rectangle form converts each of
 * its four values on its own axis.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

constexpr double kStandardDpi = 96.0;

double dpiOf(const QWidget* widget, bool horizontal)
{
    if (widget) return horizontal ? widget->logicalDpiX() : widget->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return kStandardDpi;
}

} // namespace

namespace Twips {

int toPixels(int twips, double logicalDpi)
{
    // A zero or negative DPI falls back to 96, so the division never uses zero.
    if (logicalDpi <= 0) logicalDpi = kStandardDpi;
    // Rounds to the nearest pixel, halves away from zero: 100 twips at 96 DPI gives 100*96/1440 =
    // 6.67, so 7 pixels.
    return static_cast<int>(std::lround(twips * logicalDpi / kPerInch));
}

int fromPixels(int pixels, double logicalDpi)
{
    if (logicalDpi <= 0) logicalDpi = kStandardDpi;
    return static_cast<int>(std::lround(pixels * kPerInch / logicalDpi));
}

int toPixelsX(int twips, const QWidget* widget) { return toPixels(twips, dpiOf(widget, true)); }
int toPixelsY(int twips, const QWidget* widget) { return toPixels(twips, dpiOf(widget, false)); }
int fromPixelsX(int pixels, const QWidget* widget) { return fromPixels(pixels, dpiOf(widget, true)); }
int fromPixelsY(int pixels, const QWidget* widget) { return fromPixels(pixels, dpiOf(widget, false)); }

} // namespace Twips

QRect Twips::toPixels(int left, int top, int width, int height, const QWidget* widget)
{
    return QRect(toPixelsX(left, widget), toPixelsY(top, widget), toPixelsX(width, widget), toPixelsY(height, widget));
}
