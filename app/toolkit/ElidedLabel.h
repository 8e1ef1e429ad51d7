#pragma once
// A label of a fixed size that shows a text too long for it cut at a whole character with
// "…" at its end. text() stays the whole text (for the program and for screen readers);
// only the painting is cut.

#include <QLabel>

namespace orbelo::app {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as painted in the label's current size.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orbelo::app
