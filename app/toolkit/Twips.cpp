/*
 * Converts twips to pixels at a widget's logical dpi or the primary screen's, falling back to 96
 * when there is no screen.
 */
#include "toolkit/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace orbelo::app {

int TwipsToPixels(int twips, double dpi) {
    // At 96 dpi, 300 twips give 300 * 96 / 1440 = 20 pixels; at 144 dpi they give 30.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

double LogicalDpi(const QWidget* w) {
    if (w)
        return w->logicalDpiX();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

void PlaceInTwips(QWidget* w, int left, int top, int width, int height) {
    const double dpi = LogicalDpi(w);
    w->setGeometry(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi), TwipsToPixels(width, dpi),
                   TwipsToPixels(height, dpi));
}

QSize SizeInTwips(int width, int height, const QWidget* w) {
    const double dpi = LogicalDpi(w);
    return {TwipsToPixels(width, dpi), TwipsToPixels(height, dpi)};
}

} // namespace orbelo::app
