#include "orbelo/outputs/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

using orbelo::out::Limiter;

namespace {

constexpr double kRate = 44100;
constexpr int kLookahead = 128;
constexpr float kCeiling = 0.891251f;

Limiter makeLimiter() {
    return Limiter(kLookahead, kCeiling, 0.08, kRate);
}

struct Stereo {
    std::vector<float> left, right;
};

using Shape = std::function<float(int frame, int channel)>;

Stereo make(int frames, const Shape& shape) {
    Stereo s;
    for (int i = 0; i < frames; ++i) {
        s.left.push_back(shape(i, 0));
        s.right.push_back(shape(i, 1));
    }
    return s;
}

float sine(int i, double hz, double amplitude) {
    return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate));
}

// Runs `in` through a fresh limiter in chunks of `chunk` frames.
Stereo limit(const Stereo& in, int chunk = 512) {
    Limiter limiter = makeLimiter();
    Stereo out = in;
    const int frames = static_cast<int>(in.left.size());
    for (int at = 0; at < frames; at += chunk) {
        limiter.process(out.left.data() + at, out.right.data() + at, std::min(chunk, frames - at));
    }
    return out;
}

// The gain applied to frame i of the output (its input came lookahead frames earlier), where
// the input is loud enough to tell.
std::vector<double> appliedGains(const Stereo& in, const Stereo& out, int channel) {
    const auto& x = channel ? in.right : in.left;
    const auto& y = channel ? out.right : out.left;
    std::vector<double> gains(y.size(), NAN);
    for (std::size_t i = kLookahead; i < y.size(); ++i) {
        if (std::fabs(x[i - kLookahead]) > 1e-3f) {
            gains[i] = static_cast<double>(y[i]) / x[i - kLookahead];
        }
    }
    return gains;
}

// Frames that sit at the ceiling, as the frame before them did, on the same side, while the
// input moved: a clipped top. The final clamp alone keeps every sample under the ceiling; only
// a gain that does its work keeps the waveform's shape, touching the ceiling at a peak and
// leaving it at once.
int flatTopFrames(const Stereo& in, const Stereo& out) {
    const float top = kCeiling * (1 - 1e-5f);
    int frames = 0;
    for (int channel : {0, 1}) {
        const auto& x = channel ? in.right : in.left;
        const auto& y = channel ? out.right : out.left;
        for (std::size_t i = kLookahead + 1; i < y.size(); ++i) {
            const bool sits =
                (y[i] >= top && y[i - 1] >= top) || (y[i] <= -top && y[i - 1] <= -top);
            frames += sits && x[i - kLookahead] != x[i - 1 - kLookahead];
        }
    }
    return frames;
}

struct LoudCase {
    const char* name;
    Shape shape;
};

void PrintTo(const LoudCase& c, std::ostream* os) {
    *os << c.name;
}

class LoudSignal : public testing::TestWithParam<LoudCase> {};

// Whatever comes in, nothing leaves above the ceiling, not by clipping it flat, and the limiter
// does not take much more than it must: the loudest output stays near the ceiling.
TEST_P(LoudSignal, StaysAtOrUnderTheCeiling) {
    const Stereo in = make(44100, GetParam().shape);
    const Stereo out = limit(in);
    float peak = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_LE(std::fabs(out.left[i]), kCeiling) << "frame " << i;
        ASSERT_LE(std::fabs(out.right[i]), kCeiling) << "frame " << i;
        peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
    }
    EXPECT_GT(peak, 0.9f * kCeiling);
    EXPECT_EQ(flatTopFrames(in, out), 0);
}

// The result does not depend on how the audio is cut into buffers.
TEST_P(LoudSignal, BufferSizesDoNotMatter) {
    const Stereo in = make(20000, GetParam().shape);
    const Stereo whole = limit(in, 20000);
    for (int chunk : {1, 7, 64, 513}) {
        const Stereo cut = limit(in, chunk);
        ASSERT_EQ(cut.left, whole.left) << "chunks of " << chunk;
        ASSERT_EQ(cut.right, whole.right) << "chunks of " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LoudSignal,
    testing::Values(
        LoudCase{"sine_at_twice_full_scale", [](int i, int) { return sine(i, 440, 2.0); }},
        LoudCase{"single_spikes",
                 [](int i, int ch) { return i % 5000 == 2500 ? (ch ? -8.0f : 10.0f) : 0.0f; }},
        LoudCase{"square_bass", [](int i, int) { return (i / 200) % 2 ? 3.0f : -3.0f; }},
        LoudCase{"noise_bursts",
                 [](int i, int ch) {
                     static std::mt19937 random(7);
                     std::uniform_real_distribution<float> noise(-1, 1);
                     return noise(random) * ((i / 3000) % 2 ? 5.0f : 0.2f) * (ch ? 0.5f : 1.0f);
                 }},
        LoudCase{"one_side_only", [](int i, int ch) { return ch ? 0.0f : sine(i, 90, 4.0); }}),
    [](const testing::TestParamInfo<LoudCase>& info) { return std::string(info.param.name); });

// A signal that stays under the ceiling comes out sample for sample, only delayed.
TEST(Limiter, PassesAQuietSignalUnchangedAfterTheLookahead) {
    const Stereo in = make(30000, [](int i, int ch) {
        return sine(i, ch ? 330 : 220, 0.85) * (i < 15000 ? 1.0f : 0.3f);
    });
    const Stereo out = limit(in, 300);
    for (int i = 0; i < kLookahead; ++i) {
        ASSERT_EQ(out.left[i], 0.0f);
        ASSERT_EQ(out.right[i], 0.0f);
    }
    for (std::size_t i = kLookahead; i < in.left.size(); ++i) {
        ASSERT_EQ(out.left[i], in.left[i - kLookahead]) << "frame " << i;
        ASSERT_EQ(out.right[i], in.right[i - kLookahead]) << "frame " << i;
    }
}

// One gain for both channels: a loud left side turns the quiet right side down with it, so
// the stereo image stays where it was.
TEST(Limiter, BothChannelsGetTheSameGain) {
    const Stereo in = make(20000, [](int i, int ch) {
        return ch ? sine(i, 523, 0.1) : sine(i, 110, 3.0) * ((i / 5000) % 2 ? 1.0f : 0.1f);
    });
    const Stereo out = limit(in);
    const auto left = appliedGains(in, out, 0);
    const auto right = appliedGains(in, out, 1);
    int compared = 0;
    bool reduced = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (!std::isnan(left[i]) && !std::isnan(right[i])) {
            ASSERT_NEAR(left[i], right[i], 1e-4) << "frame " << i;
            reduced = reduced || right[i] < 0.5;
            ++compared;
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_TRUE(reduced) << "the quiet side was never turned down with the loud one";
}

// The gain glides: from one frame to the next it moves by at most 1/lookahead, so a sudden
// loud burst is not turned into a click; afterwards it comes back to exactly unity.
TEST(Limiter, GainMovesWithoutAStepAndRecovers) {
    // Quiet, a burst at 12 dB over full scale, quiet again for 1.5 s. Never near zero, so
    // the gain can be read off every frame.
    const Stereo in = make(80000, [](int i, int) {
        const bool loud = i >= 10000 && i < 14000;
        return loud ? 3.5f + sine(i, 1000, 0.5) : 0.3f + sine(i, 1000, 0.2);
    });
    Stereo out = limit(in, 256);
    std::vector<double> gain(out.left.size(), 1.0);
    for (std::size_t i = kLookahead; i < gain.size(); ++i) {
        gain[i] = static_cast<double>(out.left[i]) / in.left[i - kLookahead];
    }
    double lowest = 1;
    for (std::size_t i = kLookahead + 1; i < gain.size(); ++i) {
        ASSERT_LE(std::fabs(gain[i] - gain[i - 1]), 1.0 / kLookahead + 1e-4) << "frame " << i;
        lowest = std::min(lowest, gain[i]);
    }
    EXPECT_LT(lowest, 0.25);
    for (std::size_t i = 70000; i < out.left.size(); ++i) {
        ASSERT_EQ(out.left[i], in.left[i - kLookahead]) << "frame " << i;
    }
}

TEST(Limiter, ReportsTheLowestGainOnce) {
    Limiter limiter = makeLimiter();
    Stereo loud = make(2000, [](int i, int) { return sine(i, 440, 2.0); });
    limiter.process(loud.left.data(), loud.right.data(), 2000);
    EXPECT_NEAR(limiter.takeLowestGain(), kCeiling / 2.0, 0.01);
    Stereo silence = make(88200, [](int, int) { return 0.0f; }); // 25 release times
    limiter.process(silence.left.data(), silence.right.data(), 88200);
    limiter.takeLowestGain();
    limiter.process(silence.left.data(), silence.right.data(), 100);
    EXPECT_EQ(limiter.takeLowestGain(), 1.0f);
}

} // namespace
