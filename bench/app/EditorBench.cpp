// "全追加 =>" of 5,000 files in the list editor (the button clicked, the real controls from
// the factory, the progress dialog as a user has it) against the least the same work needs:
// the play table's AddFile for every path plus a fill of an extended list with the names.
// Run with QT_QPA_PLATFORM=offscreen; only the ratio means anything on a shared machine.

#include "CaptureDevices.h"
#include "RatioReporter.h"
#include "TestToolkit.h"

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "dialogs/FilePicker.h"
#include "startup/Program.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"
#include "orbelo/listctl/RowluxList.h"
#include "orbelo/sequencer/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFiles = 5000;

struct Scratch {
    QTemporaryDir dir;
    QString songs;
    QStringList names;
    Scratch() {
        songs = dir.filePath(QStringLiteral("songs"));
        QDir().mkpath(songs);
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("%1 曲.mid").arg(i, 4, 10, QLatin1Char('0'));
            QFile f(QDir(songs).filePath(name));
            f.open(QIODevice::WriteOnly);
            names << name;
        }
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// state.range(0): 1 with "曲名をファイルから取る" on (each file's start read for its title, as
// the editor starts), 0 with it off.
void BM_AddAllInEditor(benchmark::State& state) {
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
    program.obMain().FileCreate_Click();
    program.jukebox().setTitlesFromFiles(state.range(0) != 0);
    app::FileApp& editor = program.fileApp();
    editor.Dir1()->setPath(scratch().songs);
    editor.Path()->setEditText(QStringLiteral("*.*"));
    if (editor.File1()->listCount() != kFiles)
        state.SkipWithError("the file list does not hold every file");
    for (auto _ : state) {
        state.PauseTiming();
        editor.DelAll()->click();
        state.ResumeTiming();
        editor.AppAll()->click();
    }
    if (program.jukebox().Stak().GetSize() != kFiles || editor.SelList().ListCount() != kFiles)
        state.SkipWithError("not every file was added");
    editor.hide();
}

void BM_AddFileAndListFill(benchmark::State& state) {
    using namespace orbelo;
    component::ControlFactory factory;
    QString error;
    std::unique_ptr<component::Control> control(
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error));
    if (!control) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    app::TunestakCalls stak(control.get());
    listctl::RowluxList list;
    list.resize(120, 280);
    list.show();
    const QString dir = scratch().songs;
    const QStringList& names = scratch().names;
    for (auto _ : state) {
        state.PauseTiming();
        stak.DeleteAll();
        list.Clear();
        state.ResumeTiming();
        for (const QString& name : names) {
            stak.AddFile(app::joinPath(dir, name), 0, 0, 0);
            list.AddItem(name);
        }
    }
    if (stak.GetSize() != kFiles || list.ListCount() != kFiles)
        state.SkipWithError("not every file was added");
}

// "<= 全削除" of the 5,000 entries 全追加 made, against the play table's DeleteAll plus a
// Clear of an extended list of the same names.
void BM_DeleteAllInEditor(benchmark::State& state) {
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
    program.obMain().FileCreate_Click();
    program.jukebox().setTitlesFromFiles(false);
    app::FileApp& editor = program.fileApp();
    editor.Dir1()->setPath(scratch().songs);
    editor.Path()->setEditText(QStringLiteral("*.*"));
    for (auto _ : state) {
        state.PauseTiming();
        editor.AppAll()->click();
        if (editor.SelList().ListCount() != kFiles)
            state.SkipWithError("not every file was added");
        state.ResumeTiming();
        editor.DelAll()->click();
    }
    if (program.jukebox().Stak().GetSize() != 0 || editor.SelList().ListCount() != 0)
        state.SkipWithError("not every entry was deleted");
    editor.hide();
}

void BM_DeleteAllAndClear(benchmark::State& state) {
    using namespace orbelo;
    component::ControlFactory factory;
    QString error;
    std::unique_ptr<component::Control> control(
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error));
    if (!control) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    app::TunestakCalls stak(control.get());
    listctl::RowluxList list;
    list.resize(120, 280);
    list.show();
    const QString dir = scratch().songs;
    const QStringList& names = scratch().names;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& name : names) {
            stak.AddFile(app::joinPath(dir, name), 0, 0, 0);
            list.AddItem(name);
        }
        state.ResumeTiming();
        stak.DeleteAll();
        list.Clear();
    }
    if (stak.GetSize() != 0 || list.ListCount() != 0)
        state.SkipWithError("not every entry was deleted");
}

BENCHMARK(BM_AddFileAndListFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddAllInEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeleteAllAndClear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeleteAllInEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    scratch();
    benchmark::Initialize(&argc, argv);
    orbelo::bench::RatioReporter reporter;
    reporter.addRatio("全追加 of 5,000 files vs AddFile + list fill",
                      "BM_AddAllInEditor/0/iterations:5", "BM_AddFileAndListFill/iterations:5");
    reporter.addRatio("全追加 of 5,000 files vs AddFile + list fill, thread CPU",
                      "BM_AddAllInEditor/0/iterations:5", "BM_AddFileAndListFill/iterations:5",
                      orbelo::bench::RatioReporter::Time::ThreadCpu);
    reporter.addRatio("全追加 of 5,000 files, titles read from the files, thread CPU",
                      "BM_AddAllInEditor/1/iterations:5", "BM_AddFileAndListFill/iterations:5",
                      orbelo::bench::RatioReporter::Time::ThreadCpu);
    reporter.addRatio("全削除 of 5,000 entries vs DeleteAll + list clear, thread CPU",
                      "BM_DeleteAllInEditor/iterations:5", "BM_DeleteAllAndClear/iterations:5",
                      orbelo::bench::RatioReporter::Time::ThreadCpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
