#include "orbelo/outputs/Synth.h"

#include "JackStream.h"
#include "PulseStream.h"
#include "SynthCore.h"
#include "orbelo/base/MonotonicTime.h"
#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/sequencer/Errors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <semaphore>
#include <thread>

namespace orbelo::out {

namespace {

constexpr Nanos kSecond = 1'000'000'000;
// How often a lost stream is asked for again.
constexpr Nanos kRetryEvery = kSecond;
// A stream that has flowed and then calls back no more for this long is lost, whatever its
// driver says. Our PulseAudio and JACK streams say so at once; this catches the others.
constexpr Nanos kSilentStream = kSecond;
// How often the keeper looks at a stream that flows.
constexpr Nanos kLookEvery = 250'000'000;

} // namespace

std::string audioSystemName(const std::string& driver) {
    if (driver == "pulseaudio") {
        return "PulseAudio";
    }
    if (driver == "jack" || driver == "alsa" || driver == "oss") {
        std::string upper = driver;
        for (char& c : upper) {
            c = static_cast<char>(c - 'a' + 'A');
        }
        return upper;
    }
    return driver;
}

std::string noSoundServerText(const std::vector<std::string>& tried) {
    std::string list;
    for (const std::string& name : tried) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return "no sound server answers (tried " + list + ")";
}

// The audio side of the real-time synthesizer. Our PulseAudio stream (which PipeWire also
// answers), our JACK client and FluidSynth's own drivers (ALSA) call back into render(); the
// callback lets the queue be drained before every 64-frame block.
//
// A keeper thread opens and closes the stream, so that neither the audio thread nor the
// engine's ever waits for a server: it closes the stream after a while of silence and opens it
// again for the next message, and when the server goes away it asks for it once a second,
// the synthesizer keeping its voices meanwhile, until it comes back or the wait is too long.
struct SynthSink::Driver {
    SynthCore* core = nullptr;
    // The open stream: one of the three, written by the opening thread, then by keeper.
    fluid_audio_driver_t* driver = nullptr;
    std::unique_ptr<PulseStream> pulse;
    std::unique_ptr<JackStream> jack;
    // How to open it again: the driver that opened (our PulseAudio stream under these names,
    // our JACK client, else FluidSynth's driver of the core's settings).
    std::string name;
    SynthOptions options;
    int periodFrames = 0;
    int realtimePriority = 0;
    // Sample clock -> CLOCK_MONOTONIC: the time of the next buffer's first frame, kept
    // smooth so that the wake-up jitter of the audio thread does not reach the onsets.
    Nanos predicted = 0;
    bool synced = false;
    std::atomic<Nanos> lastCallback{0};
    std::atomic<std::int64_t> callbacks{0};
    // The end of the last rendered buffer: what was due before it has been played.
    std::atomic<Nanos> playedUntil{0};
    // When the engine last took back what it had handed ahead (a stop, a pause, a seek): the
    // All Sound Off that follows it lets our PulseAudio stream drop the periods it still
    // holds, so the cut is heard at once. 0: none waiting.
    std::atomic<Nanos> takenBack{0};

    // The stream closes after `idleFrames` frames of rendered silence. The audio thread asks
    // the keeper thread (it cannot close its own stream); the engine's thread asks it to open
    // the stream again when a message comes while it is closed. Asking is a semaphore's
    // release (an atomic and a futex wake): no side ever waits for the keeper.
    std::int64_t idleFrames = 0;   // set before the first stream opens
    std::int64_t silentFrames = 0; // audio thread only
    std::atomic<bool> sleepWanted{false};
    std::atomic<bool> asleep{false};
    // The stream's own thread saw the server go (our PulseAudio and JACK streams).
    std::atomic<bool> gone{false};
    // While the stream is lost and asked for again: where it stopped playing (clock time).
    std::atomic<Nanos> lostAt{0};
    // The server did not come back in time: for good. `why` is written before it.
    std::atomic<bool> broken{false};
    SynthError why;
    Nanos waitLimit = 30 * kSecond;
    std::atomic<bool> quit{false};
    std::counting_semaphore<> wake{0};
    std::thread keeper;
    // Keeper only: when the stream was lost, when to ask for it next.
    Nanos lostSince = 0;
    Nanos nextTry = 0;

    void ask() { wake.release(); }

    bool streamOpen() const { return driver || pulse || jack; }

    // Our PulseAudio stream drops what the server holds when the engine takes its messages
    // back, so a stop does not wait for the buffer: its periods can be twice as long as the
    // other drivers', for half the wake-ups.
    int pulsePeriodFrames() const { return 2 * periodFrames; }

    void openStream() {
        synced = false;
        silentFrames = 0;
        callbacks.store(0);
        lastCallback.store(base::monotonicNs());
        gone.store(false);
        if (name == "pulseaudio") {
            pulse = PulseStream::open(options, static_cast<int>(core->sampleRate()),
                                      pulsePeriodFrames(), realtimePriority, &Driver::callback,
                                      &Driver::streamGone, this);
        } else if (name == "jack") {
            jack = JackStream::open(options);
            // A JACK server runs at its own rate; a server started anew may run at another.
            if (jack) {
                core->setSampleRate(jack->sampleRate());
            }
            if (jack && !jack->start(&Driver::callback, &Driver::streamGone, this)) {
                jack.reset();
            }
        } else {
            driver = new_fluid_audio_driver2(core->settings(), &Driver::callback, this);
        }
    }

    // Returns once the audio thread has ended.
    void closeStream() {
        pulse.reset();
        jack.reset();
        if (driver) {
            delete_fluid_audio_driver(driver);
            driver = nullptr;
        }
    }

    // Sleeps until asked, or until the keeper has something to look at by itself.
    void waitForWork() {
        std::optional<Nanos> timeout;
        if (lostAt.load() != 0 && !broken.load()) {
            timeout = nextTry - base::monotonicNs();
        } else if (streamOpen()) {
            timeout = kLookEvery;
        }
        if (!timeout) {
            wake.acquire();
        } else if (*timeout > 0) {
            (void)wake.try_acquire_for(std::chrono::nanoseconds(*timeout));
        }
        while (wake.try_acquire()) {
        }
    }

    // A stream that flowed and calls back no more.
    bool fellSilent(Nanos now) const {
        return callbacks.load(std::memory_order_relaxed) >= 3 &&
               now - lastCallback.load(std::memory_order_relaxed) > kSilentStream;
    }

    void lose(Nanos at, Nanos now) {
        lostAt.store(std::max<Nanos>(1, at));
        lostSince = now;
        nextTry = now;
    }

    // Asks for the lost stream; gives up once it has been away too long.
    void tryAgain(Nanos now) {
        openStream();
        if (streamOpen()) {
            lostAt.store(0);
            asleep.store(false);
            return;
        }
        nextTry = now + kRetryEvery;
        if (now - lostSince >= waitLimit) {
            const std::vector<std::string> tried{audioSystemName(name)};
            why = {seq::kErrHardware, noSoundServerText(tried), tried};
            broken.store(true);
        }
    }

    void keep() {
        while (true) {
            waitForWork();
            if (quit.load()) {
                return;
            }
            const Nanos now = base::monotonicNs();
            if (streamOpen() && (gone.load() || fellSilent(now))) {
                // Lost: what was rendered until then has been played (or was in the server,
                // and went with it); the rest waits in the queue.
                const Nanos until = playedUntil.load();
                closeStream();
                lose(until > 0 ? std::min(until, now) : now, now);
            }
            if (streamOpen() && sleepWanted.load()) {
                asleep.store(true); // from here on, send() asks for the stream
                closeStream();
                sleepWanted.store(false);
            }
            // A message queued before `asleep` was seen, or one that asked since.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (broken.load()) {
                continue;
            }
            if (lostAt.load() != 0) {
                if (now >= nextTry) {
                    tryAgain(now);
                }
            } else if (!streamOpen() && core->hasQueued()) {
                openStream();
                if (streamOpen()) {
                    asleep.store(false);
                } else {
                    // The server went away while the stream slept.
                    lose(now, now);
                    nextTry = now + kRetryEvery;
                }
            }
        }
    }

    static void streamGone(void* data) {
        auto* self = static_cast<Driver*>(data);
        self->gone.store(true);
        self->ask();
    }

    static int callback(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
        (void)nfx;
        (void)fx;
        auto* self = static_cast<Driver*>(data);
        if (nout < 2 || !out[0] || !out[1]) {
            return FLUID_OK;
        }
        const Nanos now = base::monotonicNs();
        self->lastCallback.store(now, std::memory_order_relaxed);
        self->callbacks.fetch_add(1, std::memory_order_relaxed);
        Nanos start = now;
        if (self->synced) {
            const Nanos drift = now - self->predicted;
            // A late or early wake-up within 20 ms is jitter: follow it slowly. More than
            // that is a stall or a buffer refill: start over from the wall clock.
            if (drift > -20'000'000 && drift < 20'000'000) {
                start = self->predicted + drift / 16;
            }
        }
        self->synced = true;
        self->predicted = start + self->core->framesToNanos(len);
        self->core->render(out[0], out[1], len, start);
        self->playedUntil.store(self->predicted, std::memory_order_relaxed);
        if (const Nanos back = self->takenBack.load(std::memory_order_relaxed); back != 0) {
            // The cut follows the request within a period or two; a request with nothing
            // sounding to cut expires, so a later cut within the music drops nothing.
            if (self->core->cutAll() || now - back > 200'000'000) {
                self->takenBack.store(0, std::memory_order_relaxed);
                if (self->core->cutAll()) {
                    PulseStream::dropQueued();
                }
            }
        }
        if (!self->core->renderedSilence()) {
            self->silentFrames = 0;
            if (self->sleepWanted.load(std::memory_order_relaxed)) {
                self->sleepWanted.store(false); // sound again before the keeper got to it
            }
        } else if ((self->silentFrames += len) >= self->idleFrames &&
                   !self->sleepWanted.load(std::memory_order_relaxed)) {
            self->sleepWanted.store(true);
            self->ask();
        }
        return FLUID_OK;
    }
};

std::unique_ptr<SynthSink> SynthSink::open(const SynthOptions& options, SynthError& error) {
    prepareAudioLibraries();
    auto core = SynthCore::create(options, options.sampleRate, error);
    if (!core) {
        return nullptr;
    }
    std::unique_ptr<SynthSink> sink(new SynthSink);
    sink->audio_ = std::make_unique<Driver>();
    sink->audio_->core = core.get();
    fluid_settings_t* s = core->settings();
    Driver& audio = *sink->audio_;
    audio.options = options;
    audio.periodFrames = std::max(SynthCore::kBlock, options.periodFrames);
    audio.waitLimit = static_cast<Nanos>(std::max(0.0, options.serverWaitSeconds) * 1e9);
    fluid_settings_getint(s, "audio.realtime-prio", &audio.realtimePriority);
    std::vector<std::string> tried;
    for (const std::string& name : options.drivers) {
        const bool ours = name == "pulseaudio" || name == "jack";
        if (!ours && fluid_settings_setstr(s, "audio.driver", name.c_str()) != FLUID_OK) {
            continue; // not built into this FluidSynth
        }
        audio.name = name;
        core->setSampleRate(options.sampleRate); // a JACK server sets its own
        // A JACK client takes about 100 ms to join the graph again, twice the lookahead: the
        // first note after a pause would be late. Its silent callbacks cost little (the
        // synthesizer is skipped), so its stream stays.
        audio.idleFrames = name == "jack"
                               ? std::numeric_limits<std::int64_t>::max()
                               : static_cast<std::int64_t>(
                                     std::max(0.0, options.idleStreamSeconds) * core->sampleRate());
        audio.openStream();
        if (audio.streamOpen()) {
            sink->driver_ = name;
            break;
        }
        tried.push_back(audioSystemName(name));
    }
    if (!audio.streamOpen()) {
        error = {seq::kErrCannotOpenDevice, noSoundServerText(tried), tried};
        return nullptr;
    }
    // Some servers take a while to start a new stream: PulseAudio's null sink, idle at its
    // largest latency, holds the first write for up to two seconds. Wait (bounded) until
    // the audio flows, so the first notes of a piece are not bunched up behind that.
    for (int i = 0; i < 300 && audio.callbacks.load() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The messages of a whole buffer must be queued when its callback runs, and a server
    // may ask for two buffers back to back.
    int period = options.periodFrames;
    int periods = options.periods;
    fluid_settings_getint(s, "audio.period-size", &period);
    fluid_settings_getint(s, "audio.periods", &periods);
    if (audio.name == "pulseaudio") {
        period = audio.pulsePeriodFrames();
        periods = 2;
    }
    sink->lookahead_ =
        std::max<Nanos>(30'000'000, 2 * core->framesToNanos(std::int64_t{period} * periods)) +
        core->latency();
    sink->core_ = std::move(core);
    audio.keeper = std::thread([audio = sink->audio_.get()] { audio->keep(); });
    return sink;
}

SynthSink::~SynthSink() {
    if (!audio_) {
        return;
    }
    if (audio_->keeper.joinable()) {
        audio_->quit.store(true);
        audio_->ask();
        audio_->keeper.join();
    }
    audio_->closeStream(); // stops the callbacks before the synth goes
}

bool SynthSink::streaming() const {
    return !audio_->asleep.load() && audio_->lostAt.load() == 0 && !audio_->broken.load();
}

Nanos SynthSink::lookahead() const {
    return lookahead_;
}

void SynthSink::send(std::span<const std::uint8_t> bytes, Nanos due) {
    core_->send(bytes, due);
    // Pairs with the keeper's fence: either it sees this message queued, or this sees the
    // stream asleep and asks for it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (audio_->asleep.load(std::memory_order_relaxed)) {
        audio_->ask();
    }
}
void SynthSink::discardPending() {
    core_->discardPending();
    audio_->takenBack.store(std::max<Nanos>(1, base::monotonicNs()), std::memory_order_relaxed);
}
void SynthSink::songChanged() {
    core_->songChanged();
}
void SynthSink::setGain(double gain) {
    core_->setGain(gain);
}
int SynthSink::sampleRate() const {
    return static_cast<int>(core_->sampleRate());
}

int SynthSink::failure() const {
    return audio_->broken.load() ? seq::kErrHardware : 0;
}

Nanos SynthSink::stalledAt() const {
    return audio_->lostAt.load(std::memory_order_relaxed);
}

SynthError SynthSink::failureReason() const {
    if (!audio_->broken.load()) {
        return {};
    }
    return audio_->why;
}

// Offline ---------------------------------------------------------------------------------

namespace {

std::int16_t toSample(float v) {
    const float scaled = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

} // namespace

std::unique_ptr<OfflineSynth> OfflineSynth::open(const SynthOptions& options, SynthError& error) {
    auto core = SynthCore::create(options, kSampleRate, error);
    if (!core) {
        return nullptr;
    }
    std::unique_ptr<OfflineSynth> synth(new OfflineSynth);
    synth->core_ = std::move(core);
    return synth;
}

OfflineSynth::~OfflineSynth() = default;

Nanos OfflineSynth::lookahead() const {
    return core_->framesToNanos(SynthCore::kBlock) + core_->latency();
}
void OfflineSynth::send(std::span<const std::uint8_t> bytes, Nanos due) {
    core_->send(bytes, due);
}
void OfflineSynth::discardPending() {
    core_->discardPending();
}
void OfflineSynth::songChanged() {
    core_->songChanged();
}

void OfflineSynth::setGain(double gain) {
    core_->setGain(gain);
}

float OfflineSynth::peakBeforeLimiter() const {
    return core_->peakBeforeLimiter();
}

Nanos OfflineSynth::now() const {
    // Exact integer arithmetic: the sample clock must not drift over a long song.
    return frames_ * 1'000'000'000 / kSampleRate;
}

void OfflineSynth::renderBlocks(std::int64_t blocks, std::vector<std::int16_t>& out, float* peak) {
    constexpr int kChunk = 16 * SynthCore::kBlock;
    float left[kChunk];
    float right[kChunk];
    float p = 0;
    while (blocks > 0) {
        const int frames =
            static_cast<int>(std::min<std::int64_t>(blocks, kChunk / SynthCore::kBlock)) *
            SynthCore::kBlock;
        core_->render(left, right, frames, now());
        const std::size_t at = out.size();
        out.resize(at + 2 * static_cast<std::size_t>(frames));
        std::int16_t* dst = out.data() + at;
        for (int i = 0; i < frames; ++i) {
            p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
            dst[2 * i] = toSample(left[i]);
            dst[2 * i + 1] = toSample(right[i]);
        }
        frames_ += frames;
        blocks -= frames / SynthCore::kBlock;
    }
    if (peak) {
        *peak = p;
    }
}

void OfflineSynth::renderUntil(Nanos until, std::vector<std::int16_t>& out) {
    const std::int64_t target = until * kSampleRate / 1'000'000'000;
    const std::int64_t blocks = (target - frames_) / SynthCore::kBlock;
    if (blocks > 0) {
        renderBlocks(blocks, out, nullptr);
    }
}

void OfflineSynth::renderTail(std::vector<std::int16_t>& out, Nanos maxTail) {
    const std::int64_t maxBlocks = maxTail * kSampleRate / 1'000'000'000 / SynthCore::kBlock;
    const std::int64_t quietNeeded = kSampleRate / 10 / SynthCore::kBlock; // 0.1 s
    std::int64_t quiet = 0;
    for (std::int64_t b = 0; b < maxBlocks && quiet < quietNeeded; ++b) {
        float peak = 0;
        renderBlocks(1, out, &peak);
        const bool silent = peak < 1.0f / 32768.0f;
        quiet = (silent && fluid_synth_get_active_voice_count(core_->synth()) == 0) ? quiet + 1 : 0;
    }
}

} // namespace orbelo::out
