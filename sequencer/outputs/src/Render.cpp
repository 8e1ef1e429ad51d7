#include "orbelo/outputs/Render.h"

#include "SynthCore.h"
#include "orbelo/outputs/Loudness.h"
#include "orbelo/outputs/WavWriter.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Loops.h"
#include "orbelo/sequencer/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orbelo::out {

double renderedSeconds(const seq::Song& song, double speed, int loops) {
    const seq::SongMicros heard =
        seq::loopedLength(song, seq::findLoopMarks(song), loops, seq::kLoopFadeMicros);
    return static_cast<double>(heard) / 1e6 / speed;
}

std::string durationText(double seconds) {
    const double whole = std::ceil(std::max(0.0, seconds));
    if (!(whole < 1e12)) {
        return "forever";
    }
    const auto s = static_cast<long long>(whole);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

namespace {

// Runs the song through the player on the synthesizer's sample clock, handing each rendered
// stretch (interleaved 16-bit stereo) to `take`, which returns false to end the render. The
// song's checks are the caller's. `peak`, when given, gets the loudest sample before the
// limiter (the synthesizer goes with the player).
template <typename Take>
RenderResult renderThrough(std::unique_ptr<OfflineSynth> synth,
                           std::shared_ptr<const seq::Song> song, double speed,
                           const std::atomic<bool>* stop, Take take, float* peak = nullptr,
                           const Shaping& shaping = {}) {
    OfflineSynth& out = *synth;
    RenderResult result;
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    // The engine runs on the sample clock: stepped by hand, it hands over what falls due
    // in each step (plus the synthesizer's lookahead), which is then rendered.
    seq::ManualClock clock(0);
    // Declared before the player: its close, when the player goes, still reports to it.
    bool ended = false;
    seq::Player player(clock, seq::PlayerOptions{false, 0});
    player.setOutput(std::move(synth));
    player.load(song);
    player.setSpeed(speed);
    player.setTranspose(shaping.transpose);
    player.setChannels(shaping.muted, shaping.soloed);
    seq::keepMarkedLoop(player, *song, shaping.loops);
    const int played = player.play([&](int code) { ended = code != 0; });
    if (played != seq::kOk) {
        result.error = played;
        result.message = "the song cannot be played";
        return result;
    }

    constexpr Nanos kStep = 50 * seq::kNanosPerMs;
    // A bound against a player that never reports the end: the song's length at this speed
    // and a second.
    const Nanos limit =
        static_cast<Nanos>(renderedSeconds(*song, speed, shaping.loops) * 1e9) + 1'000'000'000;
    std::vector<std::int16_t> buffer;
    buffer.reserve(static_cast<std::size_t>(OfflineSynth::kSampleRate) / 5);
    for (Nanos t = 0; !ended && t <= limit && !stopped(); t += kStep) {
        clock.set(t);
        player.advanceTo(t);
        buffer.clear();
        out.renderUntil(t, buffer);
        if (!take(buffer)) {
            break;
        }
    }
    if (stopped()) {
        result.error = seq::kErrUnsupportedFunction;
        result.message = "stopped before the end";
        result.stopped = true;
        return result;
    }
    // The end of the piece silences what sounded; render that and the release tail.
    player.close();
    buffer.clear();
    out.renderUntil(clock.now() + kStep, buffer);
    out.renderTail(buffer, static_cast<Nanos>(kMaxRenderTailSeconds * 1e9));
    take(buffer);
    result.frames = out.framesRendered();
    if (peak) {
        *peak = out.peakBeforeLimiter();
    }
    return result;
}

} // namespace

RenderResult renderSong(std::shared_ptr<const seq::Song> song, const std::string& wavPath,
                        const SynthOptions& options, double speed, const std::atomic<bool>* stop,
                        const Shaping& shaping) {
    RenderResult result;
    if (!song || !(speed > 0)) {
        result.error = seq::kErrDeviceNotReady;
        result.message = "nothing to render";
        return result;
    }
    // Found out up front: rendering such a piece would take minutes and gigabytes of disk
    // before the file's size field ran out.
    if (const double seconds = renderedSeconds(*song, speed, shaping.loops);
        seconds > kMaxRenderSeconds) {
        result.error = seq::kErrUnsupportedFunction;
        result.message = "the piece lasts " + durationText(seconds) +
                         (speed != 1 ? " at this speed" : "") + ", longer than a WAV file holds (" +
                         durationText(kMaxRenderSeconds) + ")";
        return result;
    }
    SynthError why;
    auto synth = OfflineSynth::open(options, why);
    if (!synth) {
        result.error = why.code;
        result.message = why.message;
        return result;
    }
    int err = 0;
    auto wav = WavWriter::create(wavPath, OfflineSynth::kSampleRate, 2, err);
    if (!wav) {
        result.error = seq::kErrCannotOpenDevice;
        result.message = "cannot write " + wavPath + ": " + std::strerror(err);
        return result;
    }
    result = renderThrough(
        std::move(synth), std::move(song), speed, stop,
        [&](const std::vector<std::int16_t>& b) { return wav->write(b); }, nullptr, shaping);
    if (result.error != 0) {
        // Dropped without a commit, the writer removes its temporary file.
        return result;
    }
    result.frames = static_cast<std::int64_t>(wav->frames());
    if (!wav->commit()) {
        result.error = seq::kErrHardware;
        result.message = "cannot write " + wavPath + ": " + std::strerror(wav->error());
    }
    return result;
}

LoudnessResult measureLoudness(std::shared_ptr<const seq::Song> song, const SynthOptions& options,
                               const std::atomic<bool>* stop) {
    LoudnessResult result;
    if (!song) {
        result.error = seq::kErrDeviceNotReady;
        result.message = "nothing to render";
        return result;
    }
    SynthError why;
    auto synth = OfflineSynth::open(options, why);
    if (!synth) {
        result.error = why.code;
        result.message = why.message;
        return result;
    }
    LoudnessMeter meter(OfflineSynth::kSampleRate, 2);
    float peak = 0;
    const RenderResult rendered = renderThrough(
        std::move(synth), std::move(song), 1.0, stop,
        [&](const std::vector<std::int16_t>& b) {
            meter.add(b.data(), b.size() / 2);
            return true;
        },
        &peak);
    result.error = rendered.error;
    result.message = rendered.message;
    result.stopped = rendered.stopped;
    if (result.error == 0) {
        result.lufs = meter.integrated();
        result.peak = peak;
    }
    return result;
}

double limiterCeiling() {
    return SynthCore::kCeiling;
}

} // namespace orbelo::out
