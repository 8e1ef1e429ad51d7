/*
 * Builds a row of seven equal, stretching tool buttons whose indexes follow the Button enum, so
 * looks, buttons_ and the enum must keep the same order. Each click goes through emitClick, which
 * picks the matching signal by index. Enabling is left to the program, since every button starts
 * disabled. Completion notices reach Done through a queued call, so they arrive on the widget's
 * thread from the event loop.
 */
#include "toolkit/TransportBar.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QStyle>
#include <QToolButton>

namespace orbelo::app {

TransportBar::TransportBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Look {
        QStyle::StandardPixmap icon;
        const char* name;
        QString function; // what a screen reader says, and the tooltip
    };
    // Back and Step move to the previous and the next piece; Prev and Next are there, as on
    // the bar the program was designed with, but have no function of their own.
    const Look looks[ButtonCount] = {
        {QStyle::SP_MediaSkipBackward, "Prev", tr("前へ（機能なし）")},
        {QStyle::SP_MediaSkipForward, "Next", tr("次へ（機能なし）")},
        {QStyle::SP_MediaPlay, "Play", tr("再生")},
        {QStyle::SP_MediaPause, "Pause", tr("一時停止")},
        {QStyle::SP_MediaSeekBackward, "Back", tr("前の曲")},
        {QStyle::SP_MediaSeekForward, "Step", tr("次の曲")},
        {QStyle::SP_MediaStop, "Stop", tr("停止")},
    };
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(looks[i].name));
        b->setIcon(style()->standardIcon(looks[i].icon));
        b->setToolTip(looks[i].function);
        b->setAccessibleName(looks[i].function);
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setEnabled(false);
        b->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(b, 1);
        connect(b, &QToolButton::clicked, this, [this, i] { emitClick(static_cast<Button>(i)); });
        buttons_[i] = b;
    }
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the bar lands on Play.
    setFocusProxy(buttons_[Play]);
}

void TransportBar::setButtonEnabled(Button b, bool enabled) {
    buttons_[b]->setEnabled(enabled);
}

bool TransportBar::buttonEnabled(Button b) const {
    return buttons_[b]->isEnabled();
}

void TransportBar::postNotice(int code) {
    // The call finds deliverNotice by name through the meta-object, so it must stay a slot with
    // this exact name and an int argument; a mismatch shows up only at run time.
    QMetaObject::invokeMethod(this, "deliverNotice", Qt::QueuedConnection, Q_ARG(int, code));
}

void TransportBar::click(Button b) {
    if (buttons_[b]->isEnabled())
        buttons_[b]->click();
}

void TransportBar::deliverNotice(int code) {
    emit Done(code);
}

void TransportBar::emitClick(Button b) {
    // Each click starts with cancel at 0 and passes it by reference to the slots connected to the
    // signal.
    qint16 cancel = 0;
    switch (b) {
    case Prev:
        emit PrevClick(cancel);
        break;
    case Next:
        emit NextClick(cancel);
        break;
    case Play:
        emit PlayClick(cancel);
        break;
    case Pause:
        emit PauseClick(cancel);
        break;
    case Back:
        emit BackClick(cancel);
        break;
    case Step:
        emit StepClick(cancel);
        break;
    case Stop:
        emit StopClick(cancel);
        break;
    case ButtonCount:
        break;
    }
}

} // namespace orbelo::app
