// The extended list with a full play list (32,767 entries):
//   fill + first paint through AddItem, against QListWidget::addItems of the same texts
//   (plain, and with uniform item sizes);
//   scrolling page by page with a repaint each, against the same on QListWidget;
//   a move of 1,000 selected items, against the list's own fill.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise; prints the ratios
// after the benchmark table.

#include "orbelo/listctl/RowluxList.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using orbelo::listctl::RowluxList;

namespace {

constexpr int kItems = 32767;

const QStringList& texts() {
    static const QStringList t = [] {
        QStringList out;
        out.reserve(kItems);
        for (int i = 0; i < kItems; ++i)
            out << QStringLiteral("%1 曲名 Song title - /home/user/midi/file%1.mid")
                       .arg(i, 5, 10, QChar('0'));
        return out;
    }();
    return t;
}

// Whether anything but the background was painted.
bool hasInk(const QImage& img) {
    const QRgb back = img.pixel(img.width() - 1, img.height() - 1);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != back)
                return true;
    return false;
}

template <class W> void paintNow(W& w) {
    QApplication::processEvents();
    w.repaint();
}

std::unique_ptr<RowluxList> filledList() {
    auto l = std::make_unique<RowluxList>();
    l->SetIntegralHeight(false);
    l->SetMultiSelect(2);
    l->resize(400, 600);
    l->show();
    for (int i = 0; i < kItems; ++i)
        l->AddItem(texts()[i], i & 7, i & 15);
    paintNow(*l);
    return l;
}

void BM_FillPaint_QListWidget(benchmark::State& state) {
    for (auto _ : state) {
        QListWidget w;
        w.resize(400, 600);
        w.show();
        w.addItems(texts());
        paintNow(w);
    }
}

// The same with uniform item sizes, which spares QListWidget measuring every item: the
// fairer comparison for a list whose items all have one height.
void BM_FillPaint_QListWidgetUniform(benchmark::State& state) {
    for (auto _ : state) {
        QListWidget w;
        w.setUniformItemSizes(true);
        w.resize(400, 600);
        w.show();
        w.addItems(texts());
        paintNow(w);
    }
}

void BM_FillPaint_Rowlux(benchmark::State& state) {
    for (auto _ : state) {
        RowluxList l;
        l.SetIntegralHeight(false);
        l.resize(400, 600);
        l.show();
        for (int i = 0; i < kItems; ++i)
            l.AddItem(texts()[i], i & 7, i & 15);
        paintNow(l);
        state.PauseTiming();
        if (!hasInk(l.listViewport()->grab().toImage()))
            state.SkipWithError("the list painted no items");
        state.ResumeTiming();
    }
}

void BM_ScrollPages_QListWidget(benchmark::State& state) {
    QListWidget w;
    w.resize(400, 600);
    w.show();
    w.addItems(texts());
    paintNow(w);
    for (auto _ : state) {
        for (int top = 0; top < kItems; top += 1000) {
            w.scrollToItem(w.item(top), QAbstractItemView::PositionAtTop);
            w.viewport()->repaint();
        }
    }
}

void BM_ScrollPages_Rowlux(benchmark::State& state) {
    auto l = filledList();
    for (auto _ : state) {
        for (int top = 0; top < kItems; top += 1000) {
            l->SetTopIndex(top);
            l->listViewport()->repaint();
        }
    }
}

void BM_Move1000_Rowlux(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto l = filledList();
        for (int i = 0; i < 1000; ++i)
            l->SetSelected(short(i * 32 + 1), true);
        QApplication::processEvents();
        state.ResumeTiming();
        l->MoveSelectedItems(kItems / 2);
        paintNow(*l);
        state.PauseTiming();
        l.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FillPaint_QListWidget)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FillPaint_QListWidgetUniform)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FillPaint_Rowlux)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScrollPages_QListWidget)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScrollPages_Rowlux)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Move1000_Rowlux)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the real time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
            cpuSeconds[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    texts();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        if (reporter.seconds.count(a) && reporter.seconds.count(b))
            std::printf("%-52s %6.2fx real %6.2fx cpu\n", (std::string(a) + " / " + b).c_str(),
                        reporter.seconds[a] / reporter.seconds[b],
                        reporter.cpuSeconds[a] / reporter.cpuSeconds[b]);
    };
    std::printf("\nratios (goal: fill within 2x, move below 1x of the fill)\n");
    ratio("BM_FillPaint_Rowlux", "BM_FillPaint_QListWidget");
    ratio("BM_FillPaint_Rowlux", "BM_FillPaint_QListWidgetUniform");
    ratio("BM_ScrollPages_Rowlux", "BM_ScrollPages_QListWidget");
    ratio("BM_Move1000_Rowlux", "BM_FillPaint_Rowlux");
    benchmark::Shutdown();
    return 0;
}
