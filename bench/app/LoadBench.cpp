// Opening a play list of 32,767 entries through the program's load path (FileLoadFunc: the
// play table's Read, the entry list of the list editor filled through the late-bound calls,
// the first entry loaded) against the least the same work needs: the play table's Read plus
// a fill of an extended list with the same texts. Run offscreen; only the ratio means
// anything on a shared machine.

#include "AppFixture.h"
#include "CaptureDevices.h"
#include "RatioReporter.h"
#include "TestToolkit.h"

#include "controls/TunestakCalls.h"
#include "startup/Program.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"
#include "orbelo/listctl/RowluxList.h"
#include "orbelo/sequencer/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntries = 32767;

struct Scratch {
    QTemporaryDir dir;
    QString list;
    QStringList names;
    Scratch() {
        using namespace orbelo;
        const QString song = dir.filePath(QStringLiteral("song.mid"));
        QFile f(song);
        f.open(QIODevice::WriteOnly);
        f.write(app::test::MidiOfLength(1000));
        f.close();
        component::ControlFactory factory;
        std::unique_ptr<component::Control> control(
            factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr));
        app::TunestakCalls stak(control.get());
        for (int i = 0; i < kEntries; ++i) {
            // Every entry names the same real piece under a folder of its own name.
            const QString name = QStringLiteral("%1 曲.mid").arg(i, 5, 10, QLatin1Char('0'));
            stak.AddFile(i == 0 ? song : dir.filePath(name), 0, 0, static_cast<qint16>(i % 17));
            if (i % 3 == 0)
                stak.SetTitle(static_cast<qint16>(i), QStringLiteral("題名 %1").arg(i));
            names << (i == 0 ? QStringLiteral("song.mid") : name);
        }
        stak.ResetPlayMode();
        list = dir.filePath(QStringLiteral("big.obx"));
        stak.Write(list);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

void BM_OpenInProgram(benchmark::State& state) {
    using namespace orbelo;
    seq::ManualClock clock{1'000'000'000};
    app::test::CaptureDevices devices(clock, 1);
    app::test::TestToolkit ui;
    app::ProgramEnvironment env;
    env.toolkit = &ui;
    env.devices = &devices;
    env.clock = &clock;
    env.frontOptions.player = seq::PlayerOptions{false, 0};
    env.configFolder = scratch().dir.filePath(QStringLiteral("config"));
    env.endProcess = [] {};
    app::Program program(env);
    program.StartUp(QString(), false);
    for (auto _ : state) {
        QString list = scratch().list;
        program.obMain().FileLoadFunc(list);
    }
    if (program.jukebox().EntryCount != kEntries || !ui.messages.isEmpty())
        state.SkipWithError("the list was not read whole");
}

void BM_ReadAndListFill(benchmark::State& state) {
    using namespace orbelo;
    component::ControlFactory factory;
    std::unique_ptr<component::Control> control(
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr));
    app::TunestakCalls stak(control.get());
    listctl::RowluxList list;
    list.resize(120, 280);
    list.show();
    const QStringList& names = scratch().names;
    for (auto _ : state) {
        stak.Read(scratch().list);
        list.Clear();
        for (const QString& name : names)
            list.AddItem(name);
    }
    if (stak.GetSize() != kEntries || list.ListCount() != kEntries) {
        const std::string why = "the list was not read whole: " + std::to_string(stak.GetSize()) +
                                " entries, " + std::to_string(list.ListCount()) + " items";
        state.SkipWithError(why.c_str());
    }
}

BENCHMARK(BM_ReadAndListFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenInProgram)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    scratch();
    benchmark::Initialize(&argc, argv);
    orbelo::bench::RatioReporter reporter;
    reporter.addRatio("open 32,767 entries in the program vs Read + list fill",
                      "BM_OpenInProgram/iterations:5", "BM_ReadAndListFill/iterations:5");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
