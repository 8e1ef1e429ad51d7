#include "toolkit/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace orbelo::app {

QString ElidedLabel::shownText() const {
    const int width =
        contentsRect().width() - 2 * std::max(margin(), 0) - 2 * std::max(indent(), 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(width, 0));
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // The frame and background as any label's, then the text cut to fit.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, r, static_cast<int>(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

} // namespace orbelo::app
