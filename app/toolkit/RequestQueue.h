#pragma once
// Requests from outside the program (the player controls' calls, the files of a second
// start, a port that came or went, a search that ended) that may ask the user a question. A
// question is a modal dialog with an event loop of its own, in which the bus is still served: a
// request run from there would stack its question on the open one, and the routine waiting for the
// answer would find the state changed under it. So the requests wait here and run one at a time
// from the event loop, each once no modal dialog is open and the one before has returned. At most
// kLimit wait; more are refused, so callers that keep calling cannot make the queue grow without
// end.

#include <QObject>

#include <deque>
#include <functional>

namespace orbelo::app {

class RequestQueue : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kLimit = 8;

    // `limit`: how many may wait (the program's own work, which never piles up, needs none).
    explicit RequestQueue(qsizetype limit = kLimit, QObject* parent = nullptr);
    ~RequestQueue() override;

    // Queues `request`; false, and nothing queued, when kLimit requests wait already.
    bool add(std::function<void()> request);
    qsizetype waiting() const { return static_cast<qsizetype>(waiting_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void runNext();
    // While a modal dialog holds the queue: every window that hides may have been it.
    void watchWindows(bool on);

    qsizetype limit_;
    std::deque<std::function<void()>> waiting_;
    bool running_ = false;
    bool scheduled_ = false;
    bool watching_ = false;
};

} // namespace orbelo::app
