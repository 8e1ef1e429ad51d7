// The program as a user starts it, which prints the CLOCK_MONOTONIC time (ns) at which its
// main window is shown and then quits; with --reference, a minimal Qt Widgets program that
// shows one window does the same. bench_app_startup runs both.

#include "startup/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <time.h>

namespace {

void printShown() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--reference") == 0) {
        QApplication app(argc, argv);
        QWidget w;
        w.resize(301, 80);
        w.setWindowTitle(QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
        w.show();
        printShown();
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        return app.exec();
    }
    orbelo::app::RunHooks hooks;
    hooks.shown = [] {
        printShown();
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    };
    return orbelo::app::RunOrbelo32(argc, argv, hooks);
}
