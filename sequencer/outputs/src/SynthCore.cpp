#include "SynthCore.h"

#include "orbelo/base/RegularFile.h"
#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/sequencer/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <jack/jack.h>
#include <mutex>

#include <unistd.h>

namespace orbelo::out {

namespace {

// The first bytes of a RIFF SoundFont ("sfbk") or of its compressed variant ("sfbk" too).
// Only a regular file is opened: a FIFO would hold the open, and whoever opens the
// synthesizer, until a writer came.
bool looksLikeSoundFont(const std::string& path, std::string& why) {
    const int fd = base::openRegularFile(path);
    if (fd < 0) {
        why = "cannot be read";
        return false;
    }
    char head[12] = {};
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != sizeof head || std::string(head, 4) != "RIFF" ||
        std::string(head + 8, 4) != "sfbk") {
        why = "is not a SoundFont (.sf2/.sf3)";
        return false;
    }
    return true;
}

// FluidSynth's own SoundFont loader opens the file again. Its file callbacks are replaced so
// that this open, too, takes only a regular file and never waits, should the path have been
// replaced by a FIFO since the check above.
void* openSoundFontFile(const char* path) {
    const int fd = base::openRegularFile(path ? path : "");
    if (fd < 0) {
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
    }
    return file;
}
int readSoundFontFile(void* buffer, fluid_long_long_t count, void* handle) {
    return count >= 0 && std::fread(buffer, static_cast<std::size_t>(count), 1,
                                    static_cast<FILE*>(handle)) == 1
               ? FLUID_OK
               : FLUID_FAILED;
}
int seekSoundFontFile(void* handle, fluid_long_long_t offset, int origin) {
    return ::fseeko(static_cast<FILE*>(handle), static_cast<off_t>(offset), origin) == 0
               ? FLUID_OK
               : FLUID_FAILED;
}
fluid_long_long_t tellSoundFontFile(void* handle) {
    const off_t at = ::ftello(static_cast<FILE*>(handle));
    return at < 0 ? FLUID_FAILED : static_cast<fluid_long_long_t>(at);
}
int closeSoundFontFile(void* handle) {
    return std::fclose(static_cast<FILE*>(handle)) == 0 ? FLUID_OK : FLUID_FAILED;
}

} // namespace

std::string defaultSoundFont() {
    if (const char* env = std::getenv("ORBELO_SOUNDFONT"); env && *env) {
        return env;
    }
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

double defaultGain() {
    if (const char* env = std::getenv("ORBELO_GAIN"); env && *env) {
        char* end = nullptr;
        const double gain = std::strtod(env, &end);
        if (end != env && *end == '\0' && gain >= 0 && gain <= kMaxGain) {
            return gain;
        }
    }
    return kDefaultGain;
}

std::unique_ptr<SynthCore> SynthCore::create(const SynthOptions& options, int sampleRate,
                                             SynthError& error) {
    prepareAudioLibraries();
    const std::string path = options.soundFont.empty() ? defaultSoundFont() : options.soundFont;
    std::string why;
    if (!looksLikeSoundFont(path, why)) {
        error = {seq::kErrCannotLoadDriver, "SoundFont " + path + " " + why, {}};
        return nullptr;
    }

    std::unique_ptr<SynthCore> core(new SynthCore);
    core->reset_ = options.reset;
    core->sampleRate_ = sampleRate;
    core->limiter_.setSampleRate(sampleRate);
    core->settings_ = new_fluid_settings();
    if (!core->settings_) {
        error = {seq::kErrOutOfMemory, "out of memory", {}};
        return nullptr;
    }
    fluid_settings_t* s = core->settings_;
    fluid_settings_setnum(s, "synth.sample-rate", sampleRate);
    const double gain = std::clamp(options.gain.value_or(defaultGain()), 0.0, kMaxGain);
    fluid_settings_setnum(s, "synth.gain", gain);
    core->appliedGain_ = static_cast<float>(gain);
    core->wantedGain_.store(core->appliedGain_);
    // Every synth call happens on the one thread that renders, so FluidSynth's own lock
    // would only cost time.
    fluid_settings_setint(s, "synth.threadsafe-api", 0);
    fluid_settings_setstr(s, "synth.midi-bank-select",
                          options.reset == SynthReset::XG ? "xg" : "gs");
    fluid_settings_setint(s, "audio.period-size",
                          std::max(SynthCore::kBlock, options.periodFrames));
    fluid_settings_setint(s, "audio.periods", std::max(2, options.periods));

    core->synth_ = new_fluid_synth(s);
    if (!core->synth_) {
        error = {seq::kErrCannotLoadDriver, "the synthesizer cannot be created", {}};
        return nullptr;
    }
    // Tried before the built-in loader, which the synthesizer frees with itself as it does
    // this one.
    if (fluid_sfloader_t* loader = new_fluid_defsfloader(s)) {
        fluid_sfloader_set_callbacks(loader, &openSoundFontFile, &readSoundFontFile,
                                     &seekSoundFontFile, &tellSoundFontFile, &closeSoundFontFile);
        fluid_synth_add_sfloader(core->synth_, loader);
    }
    if (fluid_synth_sfload(core->synth_, path.c_str(), 1) == FLUID_FAILED) {
        error = {seq::kErrCannotLoadDriver, "SoundFont " + path + " cannot be loaded", {}};
        return nullptr;
    }
    return core;
}

SynthCore::~SynthCore() {
    if (synth_) {
        delete_fluid_synth(synth_);
    }
    if (settings_) {
        delete_fluid_settings(settings_);
    }
}

void SynthCore::setSampleRate(double rate) {
    if (rate > 0 && rate != sampleRate_) {
        sampleRate_ = rate;
        limiter_.setSampleRate(rate);
        fluid_settings_setnum(settings_, "synth.sample-rate", rate);
        // Deprecated as a real-time call, but this runs once, before the first sound, when a
        // JACK server turns out to run at another rate.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        fluid_synth_set_sample_rate(synth_, static_cast<float>(rate));
#pragma GCC diagnostic pop
    }
}

void SynthCore::send(std::span<const std::uint8_t> bytes, Nanos due) {
    if (bytes.empty()) {
        return;
    }
    EventQueue::Header h;
    h.due = due;
    h.resetEpoch = resetEpoch_.load(std::memory_order_relaxed);
    queue_.push(h, bytes); // a full queue drops the message rather than block the engine
}

void SynthCore::discardPending() {
    queue_.discardQueued();
}

void SynthCore::songChanged() {
    resetEpoch_.fetch_add(1, std::memory_order_release);
}

void SynthCore::setGain(double gain) {
    wantedGain_.store(static_cast<float>(std::clamp(gain, 0.0, kMaxGain)),
                      std::memory_order_relaxed);
}

void SynthCore::applyReset() {
    static constexpr std::uint8_t kGsReset[] = {0x41, 0x10, 0x42, 0x12, 0x40,
                                                0x00, 0x7F, 0x00, 0x41};
    static constexpr std::uint8_t kXgReset[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00};
    switch (reset_) {
    case SynthReset::None:
        return;
    case SynthReset::GM:
        fluid_synth_system_reset(synth_);
        return;
    case SynthReset::GS:
        fluid_synth_system_reset(synth_);
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(kGsReset), sizeof kGsReset, nullptr,
                          nullptr, nullptr, 0);
        return;
    case SynthReset::XG:
        fluid_synth_system_reset(synth_);
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(kXgReset), sizeof kXgReset, nullptr,
                          nullptr, nullptr, 0);
        return;
    }
}

void SynthCore::dispatchBefore(Nanos limit) {
    const std::uint16_t reset = resetEpoch_.load(std::memory_order_acquire);
    EventQueue::Header h;
    while (queue_.peek(h)) {
        if (epochAfter(h.resetEpoch, appliedReset_)) {
            applyReset();
            appliedReset_ = h.resetEpoch;
        }
        if (h.due >= limit) {
            break;
        }
        const std::size_t n = queue_.pop(scratch_.data());
        play(scratch_.data(), n);
    }
    // A song change with nothing sent yet still resets, so the synth is clean when idle.
    if (epochAfter(reset, appliedReset_)) {
        applyReset();
        appliedReset_ = reset;
    }
}

void SynthCore::play(const std::uint8_t* b, std::size_t n) {
    const int status = b[0];
    if (status == 0xF0) {
        // FluidSynth takes the body without F0 and F7.
        std::size_t len = n - 1;
        if (len > 0 && b[n - 1] == 0xF7) {
            --len;
        }
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(b + 1), static_cast<int>(len),
                          nullptr, nullptr, nullptr, 0);
        return;
    }
    if (status < 0x80 || status >= 0xF0) {
        return; // escapes and system messages mean nothing to the synthesizer
    }
    const int ch = status & 0x0F;
    const int d1 = n > 1 ? b[1] & 0x7F : 0;
    const int d2 = n > 2 ? b[2] & 0x7F : 0;
    // FluidSynth queues All Sound Off for its voices; a note-off or All Notes Off reaching
    // the same voices before the next block turns the cut back into a slow release. Within
    // the block of an All Sound Off they have nothing left to end.
    const bool cut = (cutChannels_ >> ch) & 1;
    switch (status & 0xF0) {
    case 0x80:
        if (!cut) {
            fluid_synth_noteoff(synth_, ch, d1);
        }
        break;
    case 0x90:
        if (d2 == 0) {
            if (!cut) {
                fluid_synth_noteoff(synth_, ch, d1);
            }
        } else {
            hushed_ = false; // what still rings of the effects is far below the new note
            fluid_synth_noteon(synth_, ch, d1, d2);
        }
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth_, ch, d1, d2);
        break;
    case 0xB0:
        if (d1 == 120) {
            cutChannels_ |= static_cast<std::uint16_t>(1u << ch);
            cutBlocks_ = 2;
        } else if (d1 == 123 && cut) {
            break;
        }
        fluid_synth_cc(synth_, ch, d1, d2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth_, ch, d1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth_, ch, d1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7));
        break;
    default:
        break;
    }
}

void SynthCore::applyOutputGain(float* left, float* right, int frames) {
    const float target = hushed_ ? 0.0f : 1.0f;
    if (outputGain_ == target) {
        if (target == 0.0f) {
            std::fill_n(left, frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
        }
        return;
    }
    // A linear ramp over one block.
    const float step = (target - outputGain_) / kBlock;
    for (int i = 0; i < frames; ++i) {
        outputGain_ = std::clamp(outputGain_ + step, 0.0f, 1.0f);
        left[i] *= outputGain_;
        right[i] *= outputGain_;
    }
    if (std::fabs(outputGain_ - target) < 1e-6f) {
        outputGain_ = target;
    }
}

void SynthCore::runEffectsAhead(int frames) {
    // Seven frames more of nothing but the effects per frame played: their tail of a few
    // seconds is gone within half a second, at little cost with no voice sounding.
    float peak = 0;
    const int blocks = kEffectsAhead * ((frames + kBlock - 1) / kBlock);
    for (int i = 0; i < blocks; ++i) {
        fluid_synth_write_float(synth_, kBlock, spareLeft_.data(), 0, 1, spareRight_.data(), 0, 1);
        for (int f = 0; f < kBlock; ++f) {
            peak = std::max({peak, std::fabs(spareLeft_[static_cast<std::size_t>(f)]),
                             std::fabs(spareRight_[static_cast<std::size_t>(f)])});
        }
    }
    if (peak < 1e-5f && fluid_synth_get_active_voice_count(synth_) == 0) {
        hushed_ = false; // nothing left to hear
    }
}

void SynthCore::render(float* left, float* right, int frames, Nanos start) {
    const double nsPerFrame = 1e9 / sampleRate_;
    // What the synthesizer makes now sounds after the limiter's delay.
    const int ahead = limiter_.latency();
    // Idle (paused, between songs): once no voice sounds and the reverb has died away, the
    // synthesizer would only compute silence. Skip it until a message falls due.
    cutChannels_ = 0;
    cutAll_ = false;
    // FluidSynth moves the sounding voices to a new gain within their next block.
    if (const float gain = wantedGain_.load(std::memory_order_relaxed); gain != appliedGain_) {
        fluid_synth_set_gain(synth_, gain);
        appliedGain_ = gain;
    }
    dispatchBefore(start + static_cast<Nanos>((ahead + kBlock / 2) * nsPerFrame));
    if (quietFrames_ >= sampleRate_ && fluid_synth_get_active_voice_count(synth_) == 0) {
        EventQueue::Header next;
        const Nanos end = start + static_cast<Nanos>((ahead + frames + kBlock / 2) * nsPerFrame);
        if (!queue_.peek(next) || next.due >= end) {
            renderedSilence_ = true;
            std::fill_n(left, frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
            return;
        }
    }
    renderedSilence_ = false;
    float peak = 0;
    for (int done = 0; done < frames;) {
        // Messages due before a block's middle start with that block: the error is at most
        // half a block either way.
        cutChannels_ = 0;
        dispatchBefore(start + static_cast<Nanos>((ahead + done + kBlock / 2) * nsPerFrame));
        // Blocks before the next message's block go in one call.
        int n = std::min(kBlock, frames - done);
        EventQueue::Header next;
        const bool pending = queue_.peek(next);
        while (done + n < frames) {
            const Nanos middle =
                start + static_cast<Nanos>((ahead + done + n + kBlock / 2) * nsPerFrame);
            if (pending && next.due < middle) {
                break;
            }
            n = std::min(n + kBlock, frames - done);
        }
        fluid_synth_write_float(synth_, n, left, done, 1, right, done, 1);
        if (cutBlocks_ > 0) {
            // All Sound Off left no voice: a stop or a pause, not a cut within the music.
            // FluidSynth ends the voices within the next two blocks.
            --cutBlocks_;
            if (fluid_synth_get_active_voice_count(synth_) == 0) {
                hushed_ = true;
                cutAll_ = true;
                cutBlocks_ = 0;
            }
        }
        for (int i = done; i < done + n; ++i) {
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
        applyOutputGain(left + done, right + done, n);
        if (hushed_) {
            runEffectsAhead(n);
        }
        done += n;
    }
    peakBeforeLimiter_ = std::max(peakBeforeLimiter_, peak);
    // Below -100 dBFS counts as quiet.
    quietFrames_ = peak < 1e-5f ? quietFrames_ + frames : 0;
    limiter_.process(left, right, frames);
}

} // namespace orbelo::out
