#include "toolkit/RequestQueue.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace orbelo::app {

RequestQueue::RequestQueue(qsizetype limit, QObject* parent) : QObject(parent), limit_(limit) {}

RequestQueue::~RequestQueue() {
    watchWindows(false);
}

bool RequestQueue::add(std::function<void()> request) {
    if (waiting() >= limit_)
        return false;
    waiting_.push_back(std::move(request));
    schedule();
    return true;
}

void RequestQueue::schedule() {
    if (scheduled_)
        return;
    scheduled_ = true;
    // A posted call, not a timer: it runs once the routine that is running has returned to
    // an event loop, never in the last round of a dialog's loop that is just ending.
    QMetaObject::invokeMethod(this, &RequestQueue::runNext, Qt::QueuedConnection);
}

void RequestQueue::runNext() {
    scheduled_ = false;
    if (running_ || waiting_.empty())
        return;
    if (QApplication::activeModalWidget()) {
        watchWindows(true);
        return;
    }
    watchWindows(false);
    std::function<void()> request = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = true;
    request();
    running_ = false;
    if (!waiting_.empty())
        schedule();
}

void RequestQueue::watchWindows(bool on) {
    if (on == watching_)
        return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool RequestQueue::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        schedule();
    return QObject::eventFilter(watched, event);
}

} // namespace orbelo::app
