// Queueing a play list for loudness measuring, for lists of 1,024 to 32,767 entries: the
// level matcher's own queue (every entry new, then every entry queued already) and the
// program's way there (level matching turned on with the list open: the entries walked and
// queued). The queue is held, so nothing is measured. Prints the thread CPU time per entry of
// each size and the ratio of the largest size's time per entry to the smallest's: a queue
// that grows by constant work per entry stays near 1, or near the ratio of a plain hash set
// of the same paths (measured in the same run; its memory outgrows the processor's caches). Also
// the times of a full cache file: read at the first look-up (on the window's thread) and written at
// the end. Run offscreen; only ratios mean anything on a shared machine.

#include "QuietProgram.h"

#include "controls/TunestakCalls.h"
#include "jukebox/Jukebox.h"
#include "jukebox/LevelMatch.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kSizes[] = {1024, 4096, 16384, 32767};

struct Scratch {
    QTemporaryDir dir;
    std::map<int, QStringList> paths;
    std::map<int, QString> lists;
    Scratch() {
        using namespace orbelo;
        for (const int n : kSizes) {
            component::ControlFactory factory;
            std::unique_ptr<component::Control> control(
                factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr));
            app::TunestakCalls stak(control.get());
            QStringList& paths = this->paths[n];
            for (int i = 0; i < n; ++i) {
                paths << dir.filePath(QStringLiteral("曲 %1.mid").arg(i, 5, 10, QLatin1Char('0')));
                stak.AddFile(paths.back(), 0, 0, 0);
            }
            stak.ResetPlayMode();
            lists[n] = dir.filePath(QStringLiteral("big-%1.obx").arg(n));
            stak.Write(lists[n]);
        }
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// Every entry new to the queue, then every entry once more (queued already).
void Queue(benchmark::State& state, int n) {
    const QStringList& paths = scratch().paths[n];
    for (auto _ : state) {
        state.PauseTiming();
        auto levels = std::make_unique<orbelo::app::LevelMatch>(
            scratch().dir.filePath(QStringLiteral("cache")), QString(), QStringLiteral("gm"));
        levels->hold(true);
        state.ResumeTiming();
        levels->measure(paths);
        levels->measure(paths);
        state.PauseTiming();
        if (levels->pending() != n)
            state.SkipWithError("the queue does not hold each entry once");
        levels.reset();
        state.ResumeTiming();
    }
}

// The least the queue's work needs: every path into a hash set, then looked up again.
void Set(benchmark::State& state, int n) {
    const QStringList& paths = scratch().paths[n];
    for (auto _ : state) {
        QSet<QString> set;
        for (const QString& path : paths)
            set.insert(path);
        int found = 0;
        for (const QString& path : paths)
            found += set.contains(path);
        benchmark::DoNotOptimize(found);
    }
}

// Level matching turned on with the list open: the entries walked and queued (queued
// already after the first time).
void TurnOn(benchmark::State& state, int n) {
    orbelo::bench::QuietProgram quiet(scratch().dir.filePath(QStringLiteral("config")));
    orbelo::app::Jukebox& j = quiet.program->jukebox();
    QString list = scratch().lists[n];
    quiet.program->obMain().FileLoadFunc(list);
    j.levels().hold(true);
    for (auto _ : state) {
        j.setMatchLoudness(true);
        state.PauseTiming();
        j.setMatchLoudness(false);
        state.ResumeTiming();
    }
    if (j.EntryCount != n || j.levels().pending() != n)
        state.SkipWithError("the list was not queued whole");
}

// A full cache file: its first look-up on the window's thread reads it whole; the end of
// the program writes it whole (one measurement too many is dropped, so it has changed).
void FullCache(benchmark::State& state, bool write) {
    const QString folder = scratch().dir.filePath(QStringLiteral("full"));
    QDir().mkpath(folder);
    QByteArray text = "orbelo32 loudness 1\n";
    for (int i = 0; i < orbelo::app::LevelMatch::kCapacity; ++i) {
        text += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1).toHex() +
                " -" + QByteArray::number(10 + i % 30) + ".25 0.123456 " + QByteArray::number(i) +
                '\n';
    }
    const QString piece = scratch().dir.filePath(QStringLiteral("piece.mid"));
    QFile(piece).open(QIODevice::WriteOnly);
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(folder + QStringLiteral("/levels"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        auto levels =
            std::make_unique<orbelo::app::LevelMatch>(folder, QString(), QStringLiteral("gm"));
        if (write)
            levels->setCapacity(orbelo::app::LevelMatch::kCapacity - 1);
        if (write && levels->known(piece))
            state.SkipWithError("a measurement for an empty file");
        state.ResumeTiming();
        if (write)
            levels.reset();
        else if (levels->known(piece))
            state.SkipWithError("a measurement for an empty file");
        state.PauseTiming();
        levels.reset();
        state.ResumeTiming();
    }
}

std::string queueName(int n) {
    return "queue/" + std::to_string(n);
}
std::string setName(int n) {
    return "set/" + std::to_string(n);
}
std::string turnOnName(int n) {
    return "turn-on/" + std::to_string(n);
}

class ScaleReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                cpu_[r.run_name.function_name] = r.GetAdjustedCPUTime(); // milliseconds
                real_[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nthread CPU per entry (same run):\n");
        std::printf("%8s %16s %14s %18s\n", "entries", "queue us/entry", "set us/entry",
                    "turn-on us/entry");
        for (const int n : kSizes) {
            std::printf("%8d %16.3f %14.3f %18.3f\n", n, perEntry(queueName(n), n),
                        perEntry(setName(n), n), perEntry(turnOnName(n), n));
        }
        std::printf("\ncache of %d measurements (CPU / real ms): first look-up %.1f / %.1f, "
                    "written at the end %.1f / %.1f\n",
                    orbelo::app::LevelMatch::kCapacity, of(cpu_, "cache/load"),
                    of(real_, "cache/load"), of(cpu_, "cache/write"), of(real_, "cache/write"));
        const int small = kSizes[0], large = std::end(kSizes)[-1];
        std::printf("\nratio per entry %d/%d: queue %.2f (set %.2f), turn-on %.2f\n", large, small,
                    perEntry(queueName(large), large) / perEntry(queueName(small), small),
                    perEntry(setName(large), large) / perEntry(setName(small), small),
                    perEntry(turnOnName(large), large) / perEntry(turnOnName(small), small));
        std::printf("ratio queue/set %d: %.2f\n", large,
                    perEntry(queueName(large), large) / perEntry(setName(large), large));
    }

private:
    static double of(const std::map<std::string, double>& times, const std::string& name) {
        const auto it = times.find(name);
        return it == times.end() ? NAN : it->second;
    }
    double perEntry(const std::string& name, int n) const {
        const auto it = cpu_.find(name);
        return it == cpu_.end() ? NAN : it->second * 1000 / n;
    }
    std::map<std::string, double> cpu_;
    std::map<std::string, double> real_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    scratch();
    benchmark::Initialize(&argc, argv);
    for (const int n : kSizes) {
        const int iterations = std::max(3, 3 * 32767 / n);
        benchmark::RegisterBenchmark(queueName(n).c_str(), Queue, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(setName(n).c_str(), Set, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(turnOnName(n).c_str(), TurnOn, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    benchmark::RegisterBenchmark("cache/load", FullCache, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("cache/write", FullCache, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    ScaleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
