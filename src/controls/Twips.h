#pragma once

#include <QRect>

class QWidget;

// Sizes and positions given in twips: 1440 to the inch, so 15 twips to a pixel at 96
// dots per inch, scaled by the logical resolution of the widget's screen (of the primary
// screen when no widget is given).
namespace Twips {

constexpr int kPerInch = 1440;

// Pixels for a number of twips at the given logical resolution (dots per inch).
int toPixels(int twips, double logicalDpi);
// Twips for a number of pixels at the given logical resolution.
int fromPixels(int pixels, double logicalDpi);

// Horizontal and vertical conversions on the resolution of the widget's screen.
int toPixelsX(int twips, const QWidget* widget = nullptr);
int toPixelsY(int twips, const QWidget* widget = nullptr);
int fromPixelsX(int pixels, const QWidget* widget = nullptr);
int fromPixelsY(int pixels, const QWidget* widget = nullptr);
// A control's place and size given in twips, in pixels of the widget's screen.
QRect toPixels(int left, int top, int width, int height, const QWidget* widget = nullptr);

} // namespace Twips
