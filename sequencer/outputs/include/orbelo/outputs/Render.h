#pragma once
// Renders a song to a WAV file through the same player engine and synthesizer as real-time
// playback, on the synthesizer's sample clock and as fast as the machine allows.

#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Song.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace orbelo::out {

struct RenderResult {
    int error = 0;       // 0, or an error number (Errors.h)
    std::string message; // for the user when error != 0
    std::int64_t frames = 0;
    bool stopped = false; // `stop` ended it
};

// The longest release tail rendered after the piece, in seconds.
inline constexpr double kMaxRenderTailSeconds = 10;
// The longest piece a render takes, in seconds at the speed it is rendered at: the samples of
// a WAV file (44.1 kHz, 16-bit stereo) must fit its RIFF size field, with the tail and the
// last steps of the render (2 s).
inline constexpr double kMaxRenderSeconds =
    (4294967295.0 - 36) / (4 * 44100) - kMaxRenderTailSeconds - 2;

// How long a song lasts rendered at `speed`, in seconds, its marked loop played `loops` times
// and faded out when `loops` > 0.
double renderedSeconds(const seq::Song& song, double speed, int loops = 0);
// "H:MM:SS" (rounded up to the second), for messages about lengths.
std::string durationText(double seconds);

// What the player changes in what it plays (see seq::Player): semitones of transpose, the
// muted and the soloed channels (bit 0: channel 1).
struct Shaping {
    int transpose = 0;
    std::uint16_t muted = 0;
    std::uint16_t soloed = 0;
    // A marked loop (seq::findLoopMarks) played this many times, then faded out over
    // seq::kLoopFadeMicros; 0: the piece straight through.
    int loops = 0;
};

// 44.1 kHz 16-bit stereo, the song and its release tail. The file is replaced only when the
// whole render succeeded. A song longer than kMaxRenderSeconds at `speed` is refused before
// anything is opened. `stop` (may be null), once set from a signal handler or another
// thread, ends the render within a step: nothing is written and the temporary file goes.
RenderResult renderSong(std::shared_ptr<const seq::Song> song, const std::string& wavPath,
                        const SynthOptions& options, double speed = 1.0,
                        const std::atomic<bool>* stop = nullptr, const Shaping& shaping = {});

struct LoudnessResult {
    int error = 0;       // 0, or an error number (Errors.h)
    std::string message; // for the user when error != 0
    bool stopped = false;
    // Integrated loudness (BS.1770) of the piece with its release tail as heard, LUFS;
    // -infinity for a silent piece.
    double lufs = 0;
    // The loudest sample before the limiter, full scale 1: above the limiter's ceiling the
    // limiter worked on the piece.
    double peak = 0;
};

// Renders the song at `options`' gain, as renderSong does, into a loudness measurement
// instead of a file. `stop` as for renderSong.
LoudnessResult measureLoudness(std::shared_ptr<const seq::Song> song, const SynthOptions& options,
                               const std::atomic<bool>* stop = nullptr);

// The limiter's ceiling: no sample of the synthesizer's output is louder (full scale 1).
double limiterCeiling();

} // namespace orbelo::out
