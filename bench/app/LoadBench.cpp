// Opening a play list through the program's load path (FileLoadFunc: the play table's read,
// the list editor's entry list filled, the first entry loaded) against the least the same
// work needs: the play table's Read plus a fill of an extended list with the same texts, for
// lists of 1,024 to 32,767 entries. Prints the thread CPU time per entry of each size (it
// should stay the same as lists grow) and the ratio at 32,767 entries. Run offscreen; only
// ratios mean anything on a shared machine.

#include "AppFixture.h"
#include "QuietProgram.h"

#include "controls/TunestakCalls.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"
#include "orbelo/listctl/RowluxList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {1024, 2048, 4096, 8192, 16384, 32767};
constexpr int kLargest = 32767;

// A list of `n` entries: every entry names the same real piece under a name of its own, a
// third of them titled, groups 0 to 16.
struct ListFile {
    QString path;
    QStringList names;
};

struct Scratch {
    QTemporaryDir dir;
    QString song;
    std::map<int, ListFile> lists;
    Scratch() {
        song = dir.filePath(QStringLiteral("song.mid"));
        QFile f(song);
        f.open(QIODevice::WriteOnly);
        f.write(orbelo::app::test::MidiOfLength(1000));
        f.close();
        for (const int n : kSizes)
            lists[n] = make(n);
    }
    ListFile make(int n) {
        using namespace orbelo;
        component::ControlFactory factory;
        std::unique_ptr<component::Control> control(
            factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr));
        app::TunestakCalls stak(control.get());
        ListFile list;
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("%1 曲.mid").arg(i, 5, 10, QLatin1Char('0'));
            stak.AddFile(i == 0 ? song : dir.filePath(name), 0, 0, static_cast<qint16>(i % 17));
            if (i % 3 == 0)
                stak.SetTitle(static_cast<qint16>(i), QStringLiteral("題名 %1").arg(i));
            list.names << (i == 0 ? QStringLiteral("song.mid") : name);
        }
        stak.ResetPlayMode();
        list.path = dir.filePath(QStringLiteral("big-%1.obx").arg(n));
        stak.Write(list.path);
        return list;
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

void OpenInProgram(benchmark::State& state, int n) {
    orbelo::bench::QuietProgram quiet(scratch().dir.filePath(QStringLiteral("config")));
    orbelo::app::Program& program = *quiet.program;
    const QString path = scratch().lists[n].path;
    for (auto _ : state) {
        QString list = path;
        program.obMain().FileLoadFunc(list);
    }
    if (program.jukebox().EntryCount != n || !quiet.ui.messages.isEmpty())
        state.SkipWithError("the list was not read whole");
}

void ReadAndListFill(benchmark::State& state, int n) {
    using namespace orbelo;
    component::ControlFactory factory;
    std::unique_ptr<component::Control> control(
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr));
    app::TunestakCalls stak(control.get());
    listctl::RowluxList list;
    list.resize(120, 280);
    list.show();
    const ListFile& file = scratch().lists[n];
    for (auto _ : state) {
        stak.Read(file.path);
        list.Clear();
        for (const QString& name : file.names)
            list.AddItem(name);
    }
    if (stak.GetSize() != n || list.ListCount() != n) {
        const std::string why = "the list was not read whole: " + std::to_string(stak.GetSize()) +
                                " entries, " + std::to_string(list.ListCount()) + " items";
        state.SkipWithError(why.c_str());
    }
}

std::string openName(int n) {
    return "open/" + std::to_string(n);
}
std::string fillName(int n) {
    return "read+fill/" + std::to_string(n);
}

// The console report, then the scale table and the ratio from the runs' thread CPU times.
class ScaleReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                cpu_[r.run_name.function_name] = r.GetAdjustedCPUTime(); // milliseconds
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nthread CPU per entry (same run):\n");
        std::printf("%8s %12s %14s %18s %7s\n", "entries", "open ms", "open us/entry",
                    "read+fill us/entry", "ratio");
        for (const int n : kSizes) {
            const auto o = cpu_.find(openName(n)), f = cpu_.find(fillName(n));
            if (o == cpu_.end() || f == cpu_.end() || f->second <= 0) {
                std::printf("%8d %12s\n", n, "not measured");
                continue;
            }
            std::printf("%8d %12.2f %14.3f %18.3f %7.2f\n", n, o->second, o->second * 1000 / n,
                        f->second * 1000 / n, o->second / f->second);
        }
        const auto o = cpu_.find(openName(kLargest)), f = cpu_.find(fillName(kLargest));
        if (o != cpu_.end() && f != cpu_.end() && f->second > 0)
            std::printf("\nratio open %d: %.2f\n", kLargest, o->second / f->second);
        else
            std::printf("\nratio open %d: not measured\n", kLargest);
    }

private:
    std::map<std::string, double> cpu_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    scratch();
    benchmark::Initialize(&argc, argv);
    for (const int n : kSizes) {
        // About as many entries in every size's measurement.
        const int iterations = std::max(5, 5 * kLargest / n);
        benchmark::RegisterBenchmark(fillName(n).c_str(), ReadAndListFill, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(openName(n).c_str(), OpenInProgram, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    ScaleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
