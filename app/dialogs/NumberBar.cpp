/*
 * Implements the number bar and the reading and writing of the number box beside it.
 */
#include "NumberBar.h"

#include "toolkit/Numbers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>

#include <algorithm>

namespace orbelo::app {

NumberBar::NumberBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setRange(kMinimum, kMaximum);
    setSingleStep(1);
    setPageStep(1);
    // Reached by a click only; the tab order passes it by.
    setFocusPolicy(Qt::ClickFocus);
    // A user move stores the bar's value as the number and reports it.
    connect(this, &QScrollBar::valueChanged, this, [this](int v) {
        if (v == number_)
            return;
        number_ = qint16(v);
        emit change();
    });
}

void NumberBar::setNumber(qint16 v) {
    if (v == number_)
        return;
    number_ = v;
    {
        const QSignalBlocker block(this);
        setValue(std::clamp<int>(v, kMinimum, kMaximum));
    }
    emit change();
}

void NumberBar::focusInEvent(QFocusEvent* event) {
    QScrollBar::focusInEvent(event);
    emit gotFocus();
}

void NumberBar::keyReleaseEvent(QKeyEvent* event) {
    QScrollBar::keyReleaseEvent(event);
    // Auto-repeated releases are skipped, so a held key gives one keyUp.
    if (!event->isAutoRepeat())
        emit keyUp();
}

bool ReadBoxNumber(QLineEdit* box, qint16& value) {
    bool overflow = false;
    const qint16 v = ReadInt16(box->text(), &overflow);
    QPalette pal = box->palette();
    // On a good read the text colour goes back to the application palette's colour, which clears
    // an earlier red.
    pal.setColor(QPalette::Text,
                 overflow ? QColor(Qt::red) : QApplication::palette(box).color(QPalette::Text));
    box->setPalette(pal);
    if (overflow)
        return false;
    value = v;
    return true;
}

QString BoxText(qint16 value) {
    return QString::number(value);
}

} // namespace orbelo::app
