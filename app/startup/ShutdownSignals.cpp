/*
 * Turns SIGTERM, SIGINT and SIGHUP into a callback on the GUI thread through a pipe. The handler
 * writes the signal number as one byte; a QSocketNotifier on the read end wakes the event loop;
 * readPipe then drains the pipe and calls onSignal_. The pipe lives at file scope, is made at most
 * once per process and is never closed. The destructor only restores the default signal actions.
 */
#include "startup/ShutdownSignals.h"

#include "toolkit/Logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orbelo::app {

namespace {

// -1 means the pipe is not made yet; the handler and every instance share this pipe.
int pipeFds[2] = {-1, -1};

extern "C" void onShutdownSignal(int sig) {
    // errno is saved because write may change it under code that was interrupted and later reads
    // errno.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // The write end is non-blocking, so a full pipe drops the byte instead of blocking inside the
    // handler.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &b, 1);
    errno = saved;
}

} // namespace

ShutdownSignals::ShutdownSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // Only the first instance creates the pipe. If that fails, notifier_ stays null, ok() returns
    // false and no handler is installed.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp) << "no pipe for the shutdown signals:" << strerror(errno);
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
    struct sigaction sa {};
    sa.sa_handler = onShutdownSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts restart instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void ShutdownSignals::readPipe() {
    unsigned char b = 0;
    int last = 0;
    // The non-blocking read returns -1 once the pipe is empty. Several queued signals collapse
    // into one callback that carries the last number read.
    while (::read(pipeFds[0], &b, 1) == 1)
        last = b;
    // A last value of 0 means nothing was read, so the callback is not run.
    if (last && onSignal_)
        onSignal_(last);
}

} // namespace orbelo::app
