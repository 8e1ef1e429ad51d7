// The program as a user starts it, which prints the CLOCK_MONOTONIC time (ns) at which its
// main window is shown and then quits; with --reference, a minimal Qt Widgets program with
// the same kind of window (a menu bar, a row of five buttons, Japanese text in the same CJK
// font) does the same. bench_app_startup runs both.

#include "startup/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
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
        QMainWindow w;
        w.setWindowTitle(QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
        for (const char* menu : {"ﾌｧｲﾙ(&F)", "ﾃﾞﾊﾞｲｽ(D)", "ｵﾌﾟｼｮﾝ(&O)", "ﾍﾙﾌﾟ"})
            w.menuBar()->addMenu(QString::fromUtf8(menu))->addAction(QStringLiteral("…"));
        auto* client = new QWidget(&w);
        auto* row = new QHBoxLayout(client);
        auto* title = new QLabel(QStringLiteral("ジムノペディ 第1番"), client);
        QFont f(QStringLiteral("Noto Sans CJK JP"));
        f.setPointSizeF(10.2);
        f.setBold(true);
        title->setFont(f);
        row->addWidget(title);
        for (int i = 0; i < 5; ++i)
            row->addWidget(new QPushButton(QStringLiteral("再生"), client));
        w.setCentralWidget(client);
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
