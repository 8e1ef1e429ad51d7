// The shuffle against its direct rule, and Read / Write of a full play list (32,767
// entries, about 13 MB) against a plain buffered copy of the same bytes.
//
//   build/bench/playtable/bench_playtable

#include "common/RatioReporter.h"

#include "orbelo/playtable/PlayTable.h"
#include "orbelo/playtable/Shuffle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orbelo::playtable;
namespace fs = std::filesystem;

namespace {
// 32767 is the largest value an int16 holds, so every candidate index fits the int16 vectors
// below.
constexpr int kFull = 32767;

// Created once on first use; mkdtemp fills in the XXXXXX and creates the directory. main removes
// it after all runs.
const fs::path& workDir() {
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "obx-bench-XXXXXX").string();
        return fs::path(::mkdtemp(tmpl.data()));
    }();
    return dir;
}

// Built lazily once, so every benchmark reads the same file and the building is never timed; the
// result of Write is not checked.
const std::string& fullFile() {
    static const std::string path = [] {
        PlayTable t;
        // The numeric fields vary with i so that entries differ from one another.
        for (int i = 0; i < kFull; ++i)
            t.AddFile("/home/user/midi/collection/song-" + std::to_string(i) + ".mid", i,
                      static_cast<std::int16_t>(i % 10), static_cast<std::int16_t>(i % 7));
        t.SetPlayMode(PM_ALL | PM_RANDOM, 0, 0);
        const std::string p = (workDir() / "full.obx").string();
        t.Write(p);
        return p;
    }();
    return path;
}

// Returns 0..n-1 as int16, so n must not exceed 32768.
std::vector<std::int16_t> candidates(int n) {
    std::vector<std::int16_t> c(static_cast<std::size_t>(n));
    std::iota(c.begin(), c.end(), std::int16_t{0});
    return c;
}

void BM_ShuffleDirect(benchmark::State& state) {
    const auto c = candidates(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh generator each iteration gives every iteration, and both shuffles, the same
        // random sequence and so the same work.
        Rand15 rng;
        std::vector<std::int16_t> out;
        shuffleCandidatesDirect(
            c, [&] { return rng.next(); }, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ShuffleDirect)->Arg(kFull)->Unit(benchmark::kMillisecond);

void BM_Shuffle(benchmark::State& state) {
    const auto c = candidates(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Rand15 rng;
        std::vector<std::int16_t> out;
        shuffleCandidates(
            c, [&] { return rng.next(); }, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Shuffle)->Arg(kFull)->Unit(benchmark::kMillisecond);

// Reference: the same bytes read through a 1 MB buffer into new memory, as Read must.
void BM_CopyRead(benchmark::State& state) {
    // Calling fullFile before the loop keeps file creation out of the timing.
    const std::string& path = fullFile();
    const std::size_t size = fs::file_size(path);
    for (auto _ : state) {
        std::vector<char> data(size);
        FILE* f = std::fopen(path.c_str(), "rb");
        // The buffer matches the 1 MB reads below.
        std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
        std::size_t got = 0, n;
        // Each request is at most the space left in the vector, so the reads cannot run past its
        // end; the loop stops when fread returns 0.
        while ((n = std::fread(data.data() + got, 1,
                               std::min<std::size_t>(1 << 20, data.size() - got), f)) > 0)
            got += n;
        std::fclose(f);
        benchmark::DoNotOptimize(data.data());
        // Freeing is paused out, matching BM_Read, so both sides time only the reading.
        state.PauseTiming();
        data = {};
        state.ResumeTiming();
    }
    // Lets the library report throughput in bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CopyRead)->Unit(benchmark::kMillisecond);

void BM_Read(benchmark::State& state) {
    const std::string& path = fullFile();
    for (auto _ : state) {
        // Held on the heap so its destruction can be moved into the paused section.
        auto t = std::make_unique<PlayTable>();
        if (t->Read(path) != kOk)
            state.SkipWithError("Read failed");
        benchmark::DoNotOptimize(t->GetSize());
        // Freeing the table is not part of reading a file.
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

// Read as the program opens a list: sections checked first, the contents hashed as read.
void BM_ReadWhole(benchmark::State& state) {
    const std::string& path = fullFile();
    for (auto _ : state) {
        auto t = std::make_unique<PlayTable>();
        FileStamp stamp;
        if (t->ReadWhole(path, nullptr, &stamp) != kOk)
            state.SkipWithError("ReadWhole failed");
        benchmark::DoNotOptimize(stamp.hash);
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_ReadWhole)->Unit(benchmark::kMillisecond);

// Reference: the same bytes written through a 1 MB buffer, plus one fsync.
void BM_CopyWriteSync(benchmark::State& state) {
    // The source bytes are loaded once before the loop, so each iteration times only the write.
    const std::string& path = fullFile();
    std::vector<char> data(fs::file_size(path));
    FILE* in = std::fopen(path.c_str(), "rb");
    std::fread(data.data(), 1, data.size(), in);
    std::fclose(in);
    const std::string out = (workDir() / "copy.obx").string();
    for (auto _ : state) {
        FILE* f = std::fopen(out.c_str(), "wb");
        std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fflush(f);
        ::fsync(fileno(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CopyWriteSync)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
    // One read fills the table before timing; its result is not checked.
    PlayTable t;
    t.Read(fullFile());
    const std::string out = (workDir() / "written.obx").string();
    for (auto _ : state) {
        // Each iteration overwrites the same output file.
        if (t.Write(out) != kOk)
            state.SkipWithError("Write failed");
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * fs::file_size(fullFile())));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbelo::bench::RatioReporter reporter;
    // The names are those the library gives each run: the function name, plus /argument for runs
    // registered with Arg.
    reporter.addRatio("shuffle, direct rule / ours (goal >= 50)", "BM_ShuffleDirect/32767",
                      "BM_Shuffle/32767");
    reporter.addRatio("Read / buffered copy read (goal <= 1.5)", "BM_Read", "BM_CopyRead");
    reporter.addRatio("Write / buffered copy write + fsync (goal <= 1.5)", "BM_Write",
                      "BM_CopyWriteSync");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at exit.
    fs::remove_all(workDir(), ec);
    return 0;
}
