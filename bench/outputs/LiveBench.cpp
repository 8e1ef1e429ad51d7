// Live comparisons of the real outputs, each against its reference in the same run:
//   jack-midi            frame deviation of our JACK MIDI sink vs RtMidi's JACK backend
//   cpu SECONDS [CHANNELS]  CPU of our synthesizer playing a dense piece into the sound server
//                        vs `fluidsynth -ni -a pulseaudio` playing the same piece
//   render SECONDS       offline render of the dense piece to WAV vs `fluidsynth -F`
//   write-dense SECONDS FILE.mid   writes the dense piece as a MIDI file
//   idle SECONDS [DRIVER]  CPU of the process while the synthesizer is open but silent (after
//                        a stop), as % of a core and against the same process playing
//   stop-latency [DRIVER]  from a stop to the silence of the held notes, measured on the JACK
//                        graph (the synthesizer through FluidSynth's JACK driver)
// Needs the services of scripts/services (JACK, PulseAudio); run through run-live.sh.

#include "DenseSong.h"
#include "JackAudioCapture.h"
#include "JackCapture.h"
#include "orbelo/base/MonotonicTime.h"
#include "orbelo/outputs/JackMidiSink.h"
#include "orbelo/outputs/RtMidiSink.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/outputs/WavWriter.h"
#include "orbelo/testsupport/Process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace orbelo::out;
using orbelo::bench::TimedMessage;
using orbelo::out::test::JackCapture;

namespace {

using orbelo::base::monotonicNs;

constexpr Nanos kMs = 1'000'000;

void sleepUntil(Nanos t) {
    timespec ts{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// The engine's real-time thread, stood in for: hands each message over `lookahead` before
// it is due, at real-time priority when the system allows it.
void playLikeTheEngine(orbelo::seq::MidiSink& sink, const std::vector<TimedMessage>& msgs,
                       Nanos t0) {
    std::thread engine([&] {
        sched_param p{};
        p.sched_priority = 20;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
        const Nanos ahead = sink.lookahead();
        for (const auto& m : msgs) {
            const Nanos due = t0 + m.ms;
            sleepUntil(due - ahead);
            sink.send(m.bytes, due);
        }
    });
    engine.join();
}

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs a program to its end, its output discarded; returns its wall time in seconds, or -1.
double runTimed(std::vector<std::string> args) {
    const Nanos start = monotonicNs();
    using orbelo::testsupport::kDiscard;
    if (orbelo::testsupport::run(std::move(args), {kDiscard, kDiscard}) != 0) {
        return -1;
    }
    return static_cast<double>(monotonicNs() - start) / 1e9;
}

// --- JACK MIDI ---------------------------------------------------------------------------

struct Deviation {
    double p50Ms = 0, p99Ms = 0, maxMs = 0, latencyMs = 0;
    std::size_t received = 0, sent = 0;
    int xruns = 0;
};

Deviation measureJack(orbelo::seq::MidiSink& sink, JackCapture& capture, int events,
                      std::size_t skip) {
    std::vector<TimedMessage> msgs;
    std::vector<Nanos> due;
    for (int i = 0; i < events; ++i) {
        // 3.3 ms apart with a wobble, so due times fall on every phase of the period.
        const std::int64_t at = i * 3'300'000LL + (i * 7919 % 1000) * 1000;
        msgs.push_back({at,
                        {0x90, static_cast<std::uint8_t>(i & 0x7F),
                         static_cast<std::uint8_t>((i >> 7) & 0x7F)}});
        due.push_back(at);
    }
    const Nanos t0 = monotonicNs() + 200 * kMs;
    const int xruns = capture.xruns();
    playLikeTheEngine(sink, msgs, t0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto got = capture.events();
    const Nanos toRaw = monotonicToRawOffset();
    std::vector<double> dev;
    for (std::size_t k = skip; k < got.size(); ++k) {
        const auto& e = got[k];
        const int i = e.bytes[1] | (e.bytes[2] << 7);
        dev.push_back(
            static_cast<double>(e.timeNs - (t0 + due[static_cast<std::size_t>(i)] + toRaw)) / 1e6);
    }
    Deviation d;
    d.xruns = capture.xruns() - xruns;
    d.sent = static_cast<std::size_t>(events);
    d.received = got.size() - skip;
    if (dev.empty()) {
        return d;
    }
    std::vector<double> s = dev;
    std::sort(s.begin(), s.end());
    d.latencyMs = s[s.size() / 2]; // the constant latency
    std::vector<double> a;
    for (double v : dev) {
        a.push_back(std::fabs(v - d.latencyMs));
    }
    std::sort(a.begin(), a.end());
    d.p50Ms = a[a.size() / 2];
    d.p99Ms = a[std::min(a.size() - 1, a.size() * 99 / 100)];
    d.maxMs = a.back();
    return d;
}

int jackMidi(int events) {
    JackCapture capture("orbelo-bench-capture");
    if (!capture.ok()) {
        std::fprintf(stderr, "no JACK server\n");
        return 1;
    }
    int error = 0;
    Deviation ours, theirs;
    {
        auto sink = JackMidiSink::open({"orbelo-bench", capture.portName()}, error);
        if (!sink) {
            std::fprintf(stderr, "cannot open our JACK sink: %d\n", error);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ours = measureJack(*sink, capture, events, 0);
    }
    const std::size_t before = capture.events().size();
    {
        auto sink = RtMidiSink::open(PortApi::Jack, capture.portName(), error);
        if (!sink) {
            std::fprintf(stderr, "cannot open RtMidi's JACK port: %d\n", error);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        theirs = measureJack(*sink, capture, events, before);
    }
    jack_client_t* c = capture.client();
    std::printf("JACK %u Hz, period %u frames (%.2f ms)\n", jack_get_sample_rate(c),
                jack_get_buffer_size(c),
                1000.0 * jack_get_buffer_size(c) / jack_get_sample_rate(c));
    for (auto [name, d] :
         {std::pair{"ours (JackMidiSink)", ours}, std::pair{"RtMidi JACK", theirs}}) {
        std::printf("%-20s received %zu/%zu  latency %.3f ms  |dev| p50 %.3f  p99 %.3f  max %.3f ms"
                    "  (%d xruns)\n",
                    name, d.received, d.sent, d.latencyMs, d.p50Ms, d.p99Ms, d.maxMs, d.xruns);
    }
    std::printf("ratio ours/RtMidi: p99 %.4f  max %.4f   (goal: our p99 <= 0.1 ms)\n",
                ours.p99Ms / theirs.p99Ms, ours.maxMs / theirs.maxMs);
    return 0;
}

// --- CPU and render ----------------------------------------------------------------------

std::string tempPath(const char* name) {
    return "/tmp/orbelo-bench-" + std::to_string(::getpid()) + "-" + name;
}

int cpu(int seconds, int channels) {
    const auto song = orbelo::bench::denseSong(seconds, channels);
    const std::string mid = tempPath("dense.mid");
    orbelo::bench::writeMidiFile(mid, song);
    const std::string sf = defaultSoundFont();

    SynthOptions o;
    o.drivers = {"pulseaudio"};
    SynthError e;
    const double before = cpuSeconds(RUSAGE_SELF);
    double ours = 0;
    {
        auto synth = SynthSink::open(o, e);
        if (!synth) {
            std::fprintf(stderr, "%s\n", e.message.c_str());
            return 1;
        }
        std::vector<TimedMessage> msgs = song;
        for (auto& m : msgs) {
            m.ms *= kMs;
        }
        playLikeTheEngine(*synth, msgs, monotonicNs() + 100 * kMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // the release
        ours = cpuSeconds(RUSAGE_SELF) - before;
    }
    const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double wall = runTimed({"fluidsynth", "-ni", "-a", "pulseaudio", sf, mid});
    const double theirs = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
    ::unlink(mid.c_str());
    if (wall < 0) {
        std::fprintf(stderr, "fluidsynth failed\n");
        return 1;
    }
    std::printf("piece of %d s, %d melodic channels, %zu messages, SoundFont %s\n", seconds,
                channels, song.size(), sf.c_str());
    std::printf("ours (SynthSink, pulseaudio)     CPU %.2f s = %.1f %% of a core\n", ours,
                100 * ours / (seconds + 1.1));
    std::printf("fluidsynth -ni -a pulseaudio     CPU %.2f s = %.1f %% of a core (wall %.1f s)\n",
                theirs, 100 * theirs / wall, wall);
    std::printf("ratio ours/fluidsynth (CPU per second played): %.3f   (goal <= 0.3)\n",
                (ours / (seconds + 1.1)) / (theirs / wall));
    return 0;
}

int render(int seconds) {
    const auto song = orbelo::bench::denseSong(seconds);
    const std::string mid = tempPath("dense.mid");
    const std::string wavOurs = tempPath("ours.wav");
    const std::string wavTheirs = tempPath("theirs.wav");
    orbelo::bench::writeMidiFile(mid, song);
    const std::string sf = defaultSoundFont();

    const Nanos start = monotonicNs();
    const double cpuStart = cpuSeconds(RUSAGE_SELF);
    std::uint64_t frames = 0;
    {
        SynthError e;
        auto synth = OfflineSynth::open({}, e);
        int err = 0;
        auto wav = WavWriter::create(wavOurs, OfflineSynth::kSampleRate, 2, err);
        if (!synth || !wav) {
            std::fprintf(stderr, "cannot render: %s %d\n", e.message.c_str(), err);
            return 1;
        }
        std::vector<std::int16_t> buf;
        std::size_t next = 0;
        // Like the engine: hand over what falls due in the next 100 ms, render up to there.
        for (Nanos t = 0;; t += 100 * kMs) {
            while (next < song.size() && song[next].ms * kMs < t + 100 * kMs) {
                synth->send(song[next].bytes, song[next].ms * kMs);
                ++next;
            }
            buf.clear();
            synth->renderUntil(t + 100 * kMs, buf);
            wav->write(buf);
            if (next == song.size() && t >= song.back().ms * kMs) {
                break;
            }
        }
        buf.clear();
        synth->renderTail(buf);
        wav->write(buf);
        frames = wav->frames();
        if (!wav->commit()) {
            std::fprintf(stderr, "cannot write %s\n", wavOurs.c_str());
            return 1;
        }
    }
    const double ours = static_cast<double>(monotonicNs() - start) / 1e9;
    const double oursCpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
    const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double theirs = runTimed({"fluidsynth", "-ni", "-F", wavTheirs, "-r", "44100", sf, mid});
    const double theirsCpu = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
    ::unlink(mid.c_str());
    ::unlink(wavOurs.c_str());
    ::unlink(wavTheirs.c_str());
    std::printf("dense piece %d s (%llu frames with tail), SoundFont %s\n", seconds,
                static_cast<unsigned long long>(frames), sf.c_str());
    std::printf("ours (OfflineSynth + WavWriter)     wall %.3f s  CPU %.3f s\n", ours, oursCpu);
    std::printf("fluidsynth -ni -F out.wav -r 44100  wall %.3f s  CPU %.3f s\n", theirs, theirsCpu);
    std::printf("ratio ours/fluidsynth: wall %.3f  CPU %.3f   (goal <= 1.0)\n", ours / theirs,
                oursCpu / theirsCpu);
    return 0;
}

// The synthesizer holds an organ chord; at a known time the engine's stop arrives. The audio
// is recorded on the JACK graph with each period's time: the latency is from the stop to
// the first period whose level fell by 20 dB.
int stopLatency(int rounds) {
    orbelo::out::test::JackAudioCapture rec("orbelo-bench-audio");
    SynthOptions o;
    o.drivers = {"jack"};
    SynthError e;
    auto synth = SynthSink::open(o, e);
    if (!rec.ok() || !synth || !rec.connectFrom("orbelo32")) {
        std::fprintf(stderr, "needs a JACK server: %s\n", e.message.c_str());
        return 1;
    }
    std::vector<double> latencies;
    for (int r = 0; r < rounds; ++r) {
        const Nanos t0 = monotonicNs() + 100 * kMs;
        // No reverb or chorus send: the measure is the dry sound, which a stop cuts.
        for (std::uint8_t c : {91, 93}) {
            const std::uint8_t m[] = {0xB0, c, 0};
            synth->send(m, t0);
        }
        for (std::uint8_t note : {60, 64, 67}) {
            const std::uint8_t pc[] = {0xC0, 19};
            const std::uint8_t on[] = {0x90, note, 110};
            synth->send(pc, t0);
            synth->send(on, t0);
        }
        // Stops at a time unrelated to the period.
        sleepUntil(t0 + 600 * kMs + (r * 1'234'567) % (6 * kMs));
        const Nanos stopped = monotonicNs();
        synth->discardPending();
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
            for (std::uint8_t c : {64, 120, 123, 121}) {
                const std::uint8_t m[] = {cc, c, 0};
                synth->send(m, stopped);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Nanos toRaw = monotonicToRawOffset();
        float level = 0;
        double latency = -1;
        for (const auto& p : rec.periods()) {
            const Nanos t = p.timeNs - toRaw;
            if (t > t0 + 300 * kMs && t < stopped) {
                level = std::max(level, p.peak);
            } else if (t >= stopped && level > 0 && p.peak < level / 10) {
                latency = static_cast<double>(t - stopped) / 1e6;
                break;
            }
        }
        if (latency >= 0) {
            latencies.push_back(latency);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the reverb dies away
    }
    if (latencies.empty()) {
        std::fprintf(stderr, "no stop seen\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("synth via JACK at %d Hz, %d rounds: stop -> -20 dB in median %.1f ms, max %.1f ms"
                " (goal ~50 ms)\n",
                synth->sampleRate(), static_cast<int>(latencies.size()),
                latencies[latencies.size() / 2], latencies.back());
    return 0;
}

// The synthesizer plays the piece, is stopped as the player stops it, and then stays open
// with nothing to play: what the process costs then, against what it cost playing.
int idle(int seconds, const std::string& driver) {
    const auto song = orbelo::bench::denseSong(seconds, 3);
    SynthOptions o;
    o.drivers = {driver};
    SynthError e;
    auto synth = SynthSink::open(o, e);
    if (!synth) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return 1;
    }
    std::vector<TimedMessage> msgs = song;
    for (auto& m : msgs) {
        m.ms *= kMs;
    }
    const auto window = [](Nanos wall, auto&& during) {
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        const Nanos t0 = monotonicNs();
        during();
        sleepUntil(t0 + wall);
        return (cpuSeconds(RUSAGE_SELF) - cpu0) / (static_cast<double>(monotonicNs() - t0) / 1e9);
    };
    const double playing =
        window(seconds * 1000 * kMs, [&] { playLikeTheEngine(*synth, msgs, monotonicNs()); });
    const Nanos stop = monotonicNs();
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        for (std::uint8_t control : {64, 66, 67, 120, 121, 123}) {
            const std::uint8_t m[] = {static_cast<std::uint8_t>(0xB0 | ch), control, 0};
            synth->send(m, stop);
        }
    }
    const double settling = window(5000 * kMs, [] {});
    const double idle = window(10000 * kMs, [] {});
    // The next note after the idle time: how long the stream takes to open again, against
    // the time the engine hands a message over ahead of its sound.
    const bool closed = !synth->streaming();
    const Nanos wake = monotonicNs();
    const std::uint8_t note[] = {0x90, 60, 100};
    synth->send(note, wake + synth->lookahead());
    while (!synth->streaming() && monotonicNs() - wake < 3000 * kMs) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double reopenMs = static_cast<double>(monotonicNs() - wake) / 1e6;
    std::printf("dense piece of %d s on 3 channels, then stopped; driver %s\n", seconds,
                synth->driver().c_str());
    std::printf("  playing:               %6.2f %% of a core\n", 100 * playing);
    std::printf("  first 5 s after stop:  %6.2f %% of a core\n", 100 * settling);
    std::printf("  next 10 s, idle:       %6.3f %% of a core\n", 100 * idle);
    std::printf("  idle / playing = %.4f\n", playing > 0 ? idle / playing : 0.0);
    std::printf("  stream %s when idle; reopened for the next note in %.1f ms "
                "(lookahead %.1f ms): ratio %.2f\n",
                closed ? "closed" : "still open", reopenMs,
                static_cast<double>(synth->lookahead()) / 1e6,
                reopenMs * 1e6 / static_cast<double>(synth->lookahead()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if (what == "jack-midi") {
        return jackMidi(n > 0 ? n : 1500);
    }
    if (what == "cpu") {
        return cpu(n > 0 ? n : 20, argc > 3 ? std::atoi(argv[3]) : 9);
    }
    if (what == "idle") {
        return idle(n > 0 ? n : 10, argc > 3 ? argv[3] : "pulseaudio");
    }
    if (what == "stop-latency") {
        return stopLatency(n > 0 ? n : 10);
    }
    if (what == "write-dense" && argc > 3) {
        return orbelo::bench::writeMidiFile(argv[3], orbelo::bench::denseSong(n > 0 ? n : 20)) ? 0
                                                                                               : 1;
    }
    if (what == "render") {
        return render(n > 0 ? n : 60);
    }
    std::fprintf(
        stderr,
        "usage: %s jack-midi [EVENTS] | cpu [SECONDS] | render [SECONDS] | idle [SECONDS]\n",
        argv[0]);
    return 2;
}
