// Onset accuracy of the built-in synthesizer, and its offline render speed, both on the
// synthesizer's own sample clock (no sound server).

#include "DenseSong.h"
#include "orbelo/outputs/Limiter.h"
#include "orbelo/outputs/Synth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace orbelo::out;

namespace {

constexpr Nanos kMs = 1'000'000;

std::int64_t frameAt(Nanos t) {
    return t * OfflineSynth::kSampleRate / 1'000'000'000;
}

// A click track: a drum hit every beat, 500 ms at first, then faster and slower tempos, so
// the due times fall on every phase of the 64-frame blocks.
std::vector<Nanos> clickTimes() {
    std::vector<Nanos> due;
    Nanos t = 100 * kMs;
    for (Nanos beat : {500 * kMs, 437 * kMs, 371 * kMs, 613 * kMs, 500 * kMs}) {
        for (int i = 0; i < 16; ++i) {
            due.push_back(t);
            t += beat;
        }
    }
    return due;
}

void BM_SynthOnsetError(benchmark::State& state) {
    const auto due = clickTimes();
    std::int64_t maxError = 0;
    double sumError = 0;
    for (auto _ : state) {
        SynthError e;
        auto synth = OfflineSynth::open({}, e);
        if (!synth) {
            state.SkipWithError(e.message.c_str());
            return;
        }
        for (Nanos d : due) {
            const std::uint8_t on[] = {0x99, 76, 127}; // hi wood block
            const std::uint8_t off[] = {0x89, 76, 0};
            synth->send(on, d);
            synth->send(off, d + 60 * kMs);
        }
        std::vector<std::int16_t> out;
        synth->renderUntil(due.back() + 400 * kMs, out);
        maxError = 0;
        sumError = 0;
        for (Nanos d : due) {
            // The onset: first sample above -44 dBFS from 10 ms before the due time.
            std::int64_t onset = -1;
            for (auto f = frameAt(d) - 441; f < static_cast<std::int64_t>(out.size() / 2); ++f) {
                if (std::abs(out[static_cast<std::size_t>(f * 2)]) > 200) {
                    onset = f;
                    break;
                }
            }
            const std::int64_t err = std::abs(onset - frameAt(d));
            maxError = std::max(maxError, err);
            sumError += static_cast<double>(err);
        }
    }
    state.counters["onsets"] = static_cast<double>(due.size());
    state.counters["max_error_frames"] = static_cast<double>(maxError);
    state.counters["mean_error_frames"] = sumError / static_cast<double>(due.size());
    state.counters["max_error_vs_goal_64"] = static_cast<double>(maxError) / 64.0;
}
BENCHMARK(BM_SynthOnsetError)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OfflineRenderDenseSong(benchmark::State& state) {
    const auto song = orbelo::bench::denseSong(20);
    for (auto _ : state) {
        SynthError e;
        auto synth = OfflineSynth::open({}, e);
        if (!synth) {
            state.SkipWithError(e.message.c_str());
            return;
        }
        std::vector<std::int16_t> out;
        out.reserve(44100 * 2 * 22);
        for (const auto& m : song) {
            synth->send(m.bytes, m.ms * kMs);
        }
        synth->renderUntil(20'000 * kMs, out);
        synth->renderTail(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["song_s"] = 20;
    state.counters["x_realtime"] = benchmark::Counter(
        20.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineRenderDenseSong)->Iterations(2)->Unit(benchmark::kMillisecond);

// The limiter alone on 20 s of loud noise (limiting all the time), in the audio callback's
// buffer size: its x_realtime against BM_OfflineRenderDenseSong's is its share of the render.
void BM_LimiterLoudNoise(benchmark::State& state) {
    constexpr int kFrames = 20 * OfflineSynth::kSampleRate;
    constexpr int kPeriod = 512;
    std::vector<float> left(kFrames), right(kFrames);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-3, 3);
    for (int i = 0; i < kFrames; ++i) {
        left[i] = noise(random);
        right[i] = noise(random) * 0.5f;
    }
    Limiter limiter(128, 0.891251f, 0.08, OfflineSynth::kSampleRate);
    for (auto _ : state) {
        for (int at = 0; at + kPeriod <= kFrames; at += kPeriod) {
            limiter.process(left.data() + at, right.data() + at, kPeriod);
        }
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(
        20.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LimiterLoudNoise)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
