// Open plus length of 1, 4 and 16 MB MIDI files: the reader must stay linear in the size.
// The reference is reading the same file's bytes alone.

#include "DenseSong.h"

#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Song.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

using namespace orbelo::seq;

// The dense piece grown to about `mb` megabytes, written once to a temporary file.
const std::string& fileOf(int mb) {
    // Caches the path by size, so each file is generated and written at most once per process.
    static std::map<int, std::string> files;
    auto it = files.find(mb);
    if (it != files.end())
        return it->second;
    // Renders 180 s, then scales the duration by the wanted size over the measured size: if 180 s
    // gave 2 MiB, a 4 MB request renders 360 s. The result is close to, but not exactly, the
    // target, because the bar count rounds up.
    double seconds = 180;
    std::vector<std::uint8_t> bytes = bench::denseSong(seconds);
    seconds *= mb * 1048576.0 / static_cast<double>(bytes.size());
    bytes = bench::denseSong(seconds);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orbelo-open-" + std::to_string(mb) + "mb.mid"))
            .string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return files.emplace(mb, path).first->second;
}

// Yields an empty vector if the file cannot be opened.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Baseline: reading the bytes alone. fileBytes records the actual size each Arg produced.
void ReadBytesOnly(benchmark::State& state) {
    const std::string& path = fileOf(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = readAll(path);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["fileBytes"] = static_cast<double>(size);
}

// Reading the bytes stays inside the timed loop, so the difference from ReadBytesOnly is the
// parse.
void OpenAndLength(benchmark::State& state) {
    const std::string& path = fileOf(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = readAll(path);
        size = bytes.size();
        Song song;
        if (readSong(bytes, song) != kOk)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(song.length);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["fileBytes"] = static_cast<double>(size);
}

// Each Arg is the target size in megabytes.
BENCHMARK(ReadBytesOnly)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndLength)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
