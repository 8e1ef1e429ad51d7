#pragma once
// The built-in synthesizer: FluidSynth with a General MIDI SoundFont, either playing in real
// time through the desktop's sound server (SynthSink) or rendering on its own sample clock
// (OfflineSynth). Both take messages ahead of time and start each one on the 64-frame block
// nearest its due time, never on an audio buffer boundary.

#include "orbelo/sequencer/MidiSink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbelo::out {

using seq::Nanos;

// What songChanged() sends so that nothing of one piece leaks into the next.
enum class SynthReset { None, GM, GS, XG };

struct SynthOptions {
    // Empty: defaultSoundFont().
    std::string soundFont;
    SynthReset reset = SynthReset::GM;
    // Audio drivers tried in order: "pulseaudio" (PipeWire answers as one too), "jack" and
    // "alsa" (FluidSynth's drivers).
    std::vector<std::string> drivers{"pulseaudio", "jack", "alsa"};
    // How the sound server and the desktop's mixer show the audio stream: PulseAudio's
    // application.name, application.icon_name (an icon theme's name), media.role and
    // media.name, and the JACK client's name. An empty icon or role sets none.
    std::string applicationName = "Orbelo32";
    std::string iconName = "orbelo32";
    std::string mediaRole = "music";
    std::string streamName = "Orbelo32";
    std::string jackClientName = "orbelo32";
    // Frames per audio period and periods per buffer: 512 x 2 at 44.1 kHz keeps about 23 ms
    // in the buffer (a stop is heard at once) while waking the audio thread only 86 times a
    // second; smaller periods cost several times the CPU in system calls.
    int periodFrames = 512;
    int periods = 2;
    int sampleRate = 44100;
    // FluidSynth's master gain, 0 to kMaxGain. Empty: defaultGain(). Peaks above -1 dBFS
    // are limited, never clipped, so a higher gain makes dense pieces denser, not distorted.
    std::optional<double> gain;
    // The real-time synthesizer closes its audio stream once it has rendered nothing but
    // silence, with nothing queued, for this long, and opens it again for the next message:
    // an open stream costs the sound server and this process CPU even when silent. Not on
    // JACK, whose client takes longer to come back than the engine's lookahead.
    double idleStreamSeconds = 3.0;
    // A sound server that goes away (restarted by an update, after a crash) is asked for
    // again once a second, the music held meanwhile; after this long without it the
    // synthesizer gives up (failure()).
    double serverWaitSeconds = 30.0;
};

// The SoundFont used when none is named: $ORBELO_SOUNDFONT, else Debian's TimGM6mb.
std::string defaultSoundFont();

inline constexpr double kDefaultGain = 0.5;
inline constexpr double kMaxGain = 10.0;
// The gain used when none is given: $ORBELO_GAIN when it is a number from 0 to kMaxGain,
// else kDefaultGain.
double defaultGain();

// Why opening the synthesizer failed, or why it stopped, for the user: names the SoundFont
// or the sound servers tried.
struct SynthError {
    int code = 0; // Errors.h: kErrCannotLoadDriver, kErrCannotOpenDevice or kErrHardware
    std::string message;
    // No sound server answered (or the one in use did not come back): the audio systems
    // tried, as audioSystemName() names them.
    std::vector<std::string> tried;
};

// An audio driver of SynthOptions::drivers as users know it: "PulseAudio", "JACK", "ALSA".
std::string audioSystemName(const std::string& driver);
// What the synthesizer says when no sound server answers: "no sound server answers (tried
// PulseAudio, JACK, ALSA)".
std::string noSoundServerText(const std::vector<std::string>& tried);

class SynthCore;

// Real-time synthesizer through a sound server. The synthesizer lives as long as the object,
// across songs; its audio stream is closed while it has been silent for a while (after a stop
// or a pause) and opened again, on a thread of its own, for the next message.
class SynthSink final : public seq::MidiSink {
public:
    // Null on failure, with `error` filled. Never waits for a server that is not there.
    static std::unique_ptr<SynthSink> open(const SynthOptions& options, SynthError& error);
    ~SynthSink() override;

    Nanos lookahead() const override;
    void send(std::span<const std::uint8_t> bytes, Nanos due) override;
    void discardPending() override;
    void songChanged() override;
    // kErrHardware once the sound server went away and did not come back in time
    // (SynthOptions::serverWaitSeconds).
    int failure() const override;
    // While the sound server is away and asked for again: the time up to which the
    // synthesizer played. It keeps what sounded and goes on with it when the server is back.
    Nanos stalledAt() const override;
    // Why failure() is not 0.
    SynthError failureReason() const;

    // The master gain (0 to kMaxGain) from now on, from any thread: heard within an audio
    // buffer, with the stream left open.
    void setGain(double gain);

    // The audio driver that opened ("pulseaudio", "jack", "alsa").
    const std::string& driver() const { return driver_; }
    int sampleRate() const;
    // Whether the audio stream is open (it closes while the synthesizer idles, and is away
    // while its server is).
    bool streaming() const;

private:
    SynthSink() = default;
    struct Driver;
    std::unique_ptr<SynthCore> core_;
    std::unique_ptr<Driver> audio_;
    std::string driver_;
    Nanos lookahead_ = 0;
};

// Offline synthesizer on its own sample clock: due times are nanoseconds of that clock
// (frame n is at n * 1e9 / sampleRate). Messages and rendering happen on one thread.
class OfflineSynth final : public seq::MidiSink {
public:
    static constexpr int kSampleRate = 44100;

    static std::unique_ptr<OfflineSynth> open(const SynthOptions& options, SynthError& error);
    ~OfflineSynth() override;

    Nanos lookahead() const override;
    void send(std::span<const std::uint8_t> bytes, Nanos due) override;
    void discardPending() override;
    void songChanged() override;

    // The master gain from the next rendered block on, as SynthSink::setGain.
    void setGain(double gain);

    // Renders every frame before time `until` (rounded down to a 64-frame block), appending
    // interleaved 16-bit stereo to `out`.
    void renderUntil(Nanos until, std::vector<std::int16_t>& out);
    // Renders the release tail: until no voice sounds and the output stays below the
    // 16-bit noise floor, at most `maxTail`.
    void renderTail(std::vector<std::int16_t>& out, Nanos maxTail = 10'000'000'000);
    // Time of the next frame to render.
    Nanos now() const;
    std::int64_t framesRendered() const { return frames_; }
    // The loudest sample rendered so far as it was before the limiter (full scale 1).
    float peakBeforeLimiter() const;

private:
    OfflineSynth() = default;
    void renderBlocks(std::int64_t blocks, std::vector<std::int16_t>& out, float* peak);
    std::unique_ptr<SynthCore> core_;
    std::int64_t frames_ = 0;
};

} // namespace orbelo::out
