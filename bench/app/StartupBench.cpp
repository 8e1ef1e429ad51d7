// Whole-process figures of the program, each against a reference measured in the same run:
//  - start-up: process start to the main window shown, against a minimal Qt Widgets program
//    that shows one window (both the probe of StartupProbe.cpp, offscreen);
//  - idle CPU: the real orbelo32 with a piece loaded and not playing, CPU time over ten
//    seconds as a share of one core.
// Usage: bench_app_startup [RUNS [SETTLE_MS]] (SETTLE_MS: wait before the idle window,
// default 8000). Settings go to a scratch XDG_CONFIG_HOME.

#include "orbelo/testsupport/Process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using orbelo::testsupport::Child;

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Milliseconds from spawning `args` to the time it prints (its window shown).
double startupMs(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const long long t0 = nowNs();
    Child probe(args, {fds[1], orbelo::testsupport::kInherit});
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    probe.wait();
    const long long shown = std::atoll(out.c_str());
    return shown > 0 ? (shown - t0) / 1e6 : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// utime + stime of a process, in clock ticks.
long long cpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    const auto close = s.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream in(s.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string probe = ORBELO_STARTUP_PROBE;
    // A program of its own each time, even beside a jukebox that runs in the session (which
    // would otherwise be handed the files).
    const std::string own = "--new-instance";

    // A list of one piece to start on, as scripts/run starts the program on its demo list.
    QTemporaryDir work;
    const std::string onList = work.filePath(QStringLiteral("one.obx")).toStdString();
    Child({ORBELO_OBX, "create", onList, ORBELO_PIECE}).wait();

    // Warm the caches once, then alternate the programs.
    startupMs({probe, own});
    startupMs({probe, own, onList});
    startupMs({probe, "--reference"});
    std::vector<double> program, programOnList, reference;
    for (int i = 0; i < runs; ++i) {
        program.push_back(startupMs({probe, own}));
        programOnList.push_back(startupMs({probe, own, onList}));
        reference.push_back(startupMs({probe, "--reference"}));
    }
    const double p = median(program), l = median(programOnList), r = median(reference);
    std::printf("start-up to the main window shown (median of %d): orbelo32 %.1f ms, on a list "
                "%.1f ms; a minimal Qt Widgets program %.1f ms\n",
                runs, p, l, r);
    std::printf("ratio start no list: %.2f\n", r > 0 ? p / r : 0.0);
    std::printf("ratio start on list: %.2f\n", r > 0 ? l / r : 0.0);

    // Idle with a piece loaded: the demo-like list of one piece, not playing.
    const QString list = QStringLiteral(ORBELO_IDLE_LIST);
    if (!QFile::exists(list)) {
        std::printf("idle CPU: no play list %s\n", qPrintable(list));
        return 0;
    }
    // The synthesizer's audio stream closes a few seconds after the last sound (the resets of
    // the load): settle past that, so the figure is the program sitting idle.
    const int settleMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 8000;
    Child idle({ORBELO_PROGRAM, "--new-instance", list.toStdString()});
    sleepMs(settleMs);
    const long long t0 = cpuTicks(idle.pid());
    const long long w0 = nowNs();
    sleepMs(10000);
    const long long t1 = cpuTicks(idle.pid());
    const long long w1 = nowNs();
    const int exitCode = idle.stop(SIGTERM);
    const double cpuS = double(t1 - t0) / sysconf(_SC_CLK_TCK);
    const double wallS = (w1 - w0) / 1e9;
    std::printf("idle CPU with a piece loaded, %.1f s after start: %.3f s of CPU in %.1f s = "
                "%.2f %% of a core (exit after SIGTERM: %s)\n",
                settleMs / 1000.0, cpuS, wallS, 100.0 * cpuS / wallS,
                exitCode == 0 ? "clean" : "not clean");
    return 0;
}
