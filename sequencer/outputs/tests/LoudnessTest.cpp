#include "orbelo/outputs/Loudness.h"
#include "orbelo/outputs/Render.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/smf/Writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace orbelo::out;

namespace {

constexpr Nanos kMs = 1'000'000;

// `seconds` of a sine of `hz` at `dbfs` in both channels, then `silence` seconds of nothing.
std::vector<float> sine(double rate, double hz, double dbfs, double seconds, double silence = 0) {
    std::vector<float> out;
    const double amplitude = dbToGain(dbfs);
    const auto frames = static_cast<std::size_t>(rate * seconds);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        out.push_back(v);
        out.push_back(v);
    }
    out.resize(out.size() + 2 * static_cast<std::size_t>(rate * silence), 0.0f);
    return out;
}

double measure(const std::vector<float>& stereo, double rate) {
    LoudnessMeter meter(rate, 2);
    meter.add(stereo.data(), stereo.size() / 2);
    return meter.integrated();
}

} // namespace

// The standard's calibration: a 997 Hz sine at 0 dBFS in both front channels reads 0 LUFS
// (+-0.1), and the reading follows the level, at the rates the program meets.
TEST(Loudness, ASineReadsItsLevelAtEveryRate) {
    for (double rate : {44100.0, 48000.0}) {
        for (double db : {0.0, -12.0, -23.0}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << db << " dBFS");
            EXPECT_NEAR(measure(sine(rate, 997, db, 5), rate), db, 0.1);
        }
    }
}

// The gates: silence in a piece does not make it quieter (counted, twice the silence would
// take 4.8 dB; only the blocks that straddle the end of the tone count, 0.2 dB), silence alone
// and less than one 400 ms block have no loudness.
TEST(Loudness, SilenceIsGatedOut) {
    EXPECT_NEAR(measure(sine(48000, 997, -20, 3, 6), 48000), -20.22, 0.05);
    EXPECT_EQ(measure(sine(48000, 997, -20, 0, 3), 48000), -INFINITY);
    EXPECT_EQ(measure(sine(48000, 997, -20, 0.3), 48000), -INFINITY);
    // Low bass weighs less than the middle (the high pass), treble more (the shelf).
    EXPECT_LT(measure(sine(48000, 30, -20, 3), 48000), -21);
    EXPECT_GT(measure(sine(48000, 8000, -20, 3), 48000), -17);
}

// 16-bit samples read as their full scale.
TEST(Loudness, SixteenBitSamplesReadLikeFloats) {
    const std::vector<float> f = sine(44100, 997, -6, 2);
    std::vector<std::int16_t> s;
    for (float v : f)
        s.push_back(static_cast<std::int16_t>(std::lrint(v * 32767)));
    LoudnessMeter meter(44100, 2);
    meter.add(s.data(), s.size() / 2);
    EXPECT_NEAR(meter.integrated(), measure(f, 44100), 0.01);
}

namespace {

// Organ chords held 4 s at 120 bpm, at channel volume `volume`.
std::shared_ptr<orbelo::seq::Song> organ(std::uint8_t volume) {
    orbelo::smf::TrackWriter t;
    t.event(0, {0xB0, 7, volume});
    t.event(0, {0xC0, 19});
    for (std::uint8_t key : {60, 64, 67})
        t.event(0, {0x90, key, 100});
    for (std::uint8_t key : {60, 64, 67})
        t.event(384 * 2, {0x80, key, 64});
    const auto bytes = orbelo::smf::file(0, 96, {t.body()});
    auto song = std::make_shared<orbelo::seq::Song>();
    EXPECT_EQ(orbelo::seq::readSong(bytes, *song), orbelo::seq::kOk);
    return song;
}

LoudnessResult measureAt(const std::shared_ptr<orbelo::seq::Song>& song, double gain) {
    SynthOptions o;
    o.gain = gain;
    const LoudnessResult r = measureLoudness(song, o);
    EXPECT_EQ(r.error, 0) << r.message;
    return r;
}

} // namespace

// A piece's loudness as rendered: twice the gain is 6 dB louder, a channel volume of 64
// about 12 dB quieter (the synthesizer's curve is the square of volume / 127); the peak
// before the limiter follows the gain.
TEST(Loudness, APieceMeasuresAsItIsRenderedAtItsGain) {
    const LoudnessResult loud = measureAt(organ(127), 0.2);
    const LoudnessResult louder = measureAt(organ(127), 0.4);
    const LoudnessResult quiet = measureAt(organ(64), 0.2);
    ASSERT_TRUE(std::isfinite(loud.lufs));
    EXPECT_NEAR(louder.lufs - loud.lufs, 6.02, 0.2);
    EXPECT_NEAR(loud.lufs - quiet.lufs, 11.9, 0.5);
    EXPECT_NEAR(louder.peak / loud.peak, 2.0, 0.05);
    EXPECT_LT(loud.peak, limiterCeiling());
}

TEST(Loudness, AStoppedMeasurementSaysSo) {
    std::atomic<bool> stop{true};
    const LoudnessResult r = measureLoudness(organ(127), {}, &stop);
    EXPECT_TRUE(r.stopped);
    EXPECT_NE(r.error, 0);
    EXPECT_NE(measureLoudness(nullptr, {}).error, 0);
}

// A gain change reaches the sounding voices on the next block, with nothing reopened.
TEST(Loudness, TheGainChangesWhileANoteSounds) {
    SynthOptions o;
    o.gain = 0.4;
    SynthError e;
    auto s = OfflineSynth::open(o, e);
    ASSERT_TRUE(s) << e.message;
    const std::uint8_t program[] = {0xC0, 19};
    const std::uint8_t on[] = {0x90, 60, 100};
    s->send(program, 0);
    s->send(on, 0);
    std::vector<std::int16_t> first, second;
    s->renderUntil(2000 * kMs, first);
    s->setGain(0.1);
    s->renderUntil(4000 * kMs, second);
    LoudnessMeter a(OfflineSynth::kSampleRate, 2), b(OfflineSynth::kSampleRate, 2);
    // The second of each half that the organ holds steady.
    a.add(first.data() + 2 * 44100, 44100);
    b.add(second.data() + 2 * 22050, 44100);
    EXPECT_NEAR(a.integrated() - b.integrated(), 12.04, 0.5);
}
