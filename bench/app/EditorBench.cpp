// "全追加 =>" of 5,000 files in the list editor (the button clicked, the real controls from
// the factory, the progress dialog as a user has it) against the least the same work needs:
// the play table's AddFile for every path plus a fill of an extended list with the names.
// Run with QT_QPA_PLATFORM=offscreen; only the ratio means anything on a shared machine.

#include "QuietProgram.h"
#include "RatioReporter.h"

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "dialogs/FilePicker.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"
#include "orbelo/listctl/RowluxList.h"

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

// The program with its list editor open on the scratch folder's files, as a user has it.
struct EditorProgram {
    orbelo::bench::QuietProgram quiet{scratch().dir.filePath(QStringLiteral("config"))};
    orbelo::app::Program* const program = quiet.program.get();

    explicit EditorProgram(bool titlesFromFiles) {
        program->obMain().FileCreate_Click();
        program->jukebox().setTitlesFromFiles(titlesFromFiles);
        editor().Dir1()->setPath(scratch().songs);
        editor().Path()->setEditText(QStringLiteral("*.*"));
    }
    ~EditorProgram() { editor().hide(); }
    orbelo::app::FileApp& editor() { return program->fileApp(); }
    qint16 entries() { return program->jukebox().Stak().GetSize(); }
};

// The least the same work needs: a play table and an extended list of the controls' own.
struct BareControls {
    orbelo::component::ControlFactory factory;
    QString error;
    std::unique_ptr<orbelo::component::Control> control{
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error)};
    orbelo::app::TunestakCalls stak{control.get()};
    orbelo::listctl::RowluxList list;

    BareControls() {
        list.resize(120, 280);
        list.show();
    }
    void fill() {
        for (const QString& name : scratch().names) {
            stak.AddFile(orbelo::app::joinPath(scratch().songs, name), 0, 0, 0);
            list.AddItem(name);
        }
    }
    void clear() {
        stak.DeleteAll();
        list.Clear();
    }
};

// state.range(0): 1 with "曲名をファイルから取る" on (each file's start read for its title, as
// the editor starts), 0 with it off.
void BM_AddAllInEditor(benchmark::State& state) {
    EditorProgram p(state.range(0) != 0);
    if (p.editor().File1()->listCount() != kFiles)
        state.SkipWithError("the file list does not hold every file");
    for (auto _ : state) {
        state.PauseTiming();
        p.editor().DelAll()->click();
        state.ResumeTiming();
        p.editor().AppAll()->click();
    }
    if (p.entries() != kFiles || p.editor().SelList().ListCount() != kFiles)
        state.SkipWithError("not every file was added");
}

// `timed` after `untimed` on bare controls, each round; `left` entries are there at the end.
void timeBare(benchmark::State& state, void (BareControls::*untimed)(),
              void (BareControls::*timed)(), int left, const char* otherwise) {
    BareControls bare;
    if (!bare.control) {
        state.SkipWithError(bare.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        (bare.*untimed)();
        state.ResumeTiming();
        (bare.*timed)();
    }
    if (bare.stak.GetSize() != left || bare.list.ListCount() != left)
        state.SkipWithError(otherwise);
}

void BM_AddFileAndListFill(benchmark::State& state) {
    timeBare(state, &BareControls::clear, &BareControls::fill, kFiles, "not every file was added");
}

// "<= 全削除" of the 5,000 entries 全追加 made, against the play table's DeleteAll plus a
// Clear of an extended list of the same names.
void BM_DeleteAllInEditor(benchmark::State& state) {
    EditorProgram p(false);
    for (auto _ : state) {
        state.PauseTiming();
        p.editor().AppAll()->click();
        if (p.editor().SelList().ListCount() != kFiles)
            state.SkipWithError("not every file was added");
        state.ResumeTiming();
        p.editor().DelAll()->click();
    }
    if (p.entries() != 0 || p.editor().SelList().ListCount() != 0)
        state.SkipWithError("not every entry was deleted");
}

void BM_DeleteAllAndClear(benchmark::State& state) {
    timeBare(state, &BareControls::fill, &BareControls::clear, 0, "not every entry was deleted");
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
