#pragma once
// Window layouts are given in twips (1/1440 inch): 15 twips a pixel at 96 dpi, scaled by the
// screen's logical dpi.

#include <QRect>
#include <QSize>

class QWidget;

namespace orbelo::app {

// Pixels for `twips` at `dpi` logical dots per inch, rounded to the nearest.
int TwipsToPixels(int twips, double dpi);
// The logical dpi of the screen `w` is on (the primary screen without one).
double LogicalDpi(const QWidget* w = nullptr);

// Places `w` at (left, top) with (width, height), all in twips, inside its parent.
void PlaceInTwips(QWidget* w, int left, int top, int width, int height);
QSize SizeInTwips(int width, int height, const QWidget* w = nullptr);

} // namespace orbelo::app
