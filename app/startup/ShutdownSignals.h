#pragma once
// SIGTERM, SIGINT and SIGHUP run the program's shutdown on the GUI thread: the handler only
// writes a byte to a pipe, which a socket notifier reads in the event loop. A second signal
// during the shutdown only writes another byte; the shutdown, once begun, runs to its end.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace orbelo::app {

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    // `onSignal` runs on the GUI thread with the signal number.
    explicit ShutdownSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~ShutdownSignals() override;

    bool ok() const { return notifier_ != nullptr; }

private:
    void readPipe();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace orbelo::app
