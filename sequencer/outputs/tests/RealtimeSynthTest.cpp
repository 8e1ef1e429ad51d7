#include "JackAudioCapture.h"
#include "LiveServices.h"
#include "TestAudio.h"
#include "orbelo/base/MonotonicTime.h"
#include "orbelo/outputs/JackMidiSink.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace orbelo::out;
using orbelo::out::test::firstAbove;
using orbelo::out::test::peak;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

extern char** environ;

namespace {

using orbelo::base::monotonicNs;

constexpr Nanos kMs = 1'000'000;
constexpr int kRate = 48000;

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool pulseRuns() {
    return std::getenv("PULSE_SERVER") && run({"pactl", "info"}) == 0;
}

// parec recording the null sink's monitor into a raw file, stopped by its process id.
class Recorder {
public:
    explicit Recorder(const fs::path& file) : file_(file) {
        const char* sink = std::getenv("ORBELO_NULL_SINK");
        std::vector<std::string> args{"parec",
                                      "-d",
                                      std::string(sink ? sink : "orbelo_null") + ".monitor",
                                      "--raw",
                                      "--format=s16le",
                                      "--rate=" + std::to_string(kRate),
                                      "--channels=2",
                                      "--latency-msec=20",
                                      file.string()};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "parec", nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
    }
    ~Recorder() { end(); }
    // True once audio arrives (parec may take a while to connect on a busy machine).
    bool waitForData() const {
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            std::error_code ec;
            if (fs::file_size(file_, ec) > 4800 && !ec) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void end() {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }
    std::vector<std::int16_t> stop() {
        end();
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::int16_t> samples(bytes.size() / 2);
        if (!samples.empty()) {
            std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        }
        return samples;
    }

private:
    fs::path file_;
    pid_t pid_ = 0;
};

void msg(orbelo::seq::MidiSink& s, Nanos due, std::initializer_list<std::uint8_t> bytes) {
    s.send(std::span<const std::uint8_t>(bytes.begin(), bytes.size()), due);
}

// What the engine does on stop: forget what is pending, then silence every channel.
void stop(orbelo::seq::MidiSink& s, Nanos now) {
    s.discardPending();
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
        msg(s, now, {cc, 64, 0});
        msg(s, now, {cc, 120, 0});
        msg(s, now, {cc, 123, 0});
        msg(s, now, {cc, 121, 0});
    }
}

} // namespace

// The built-in synthesizer plays into the PulseAudio server: the recording is loud where the
// notes play and silent once stopped, including a note that was pending at the stop.
TEST(RealtimeSynth, PlaysIntoTheSoundServerAndStops) {
    ORBELO_NEED_SERVICE(pulseRuns(), "a PulseAudio server");
    SynthOptions o;
    o.drivers = {"pulseaudio"};
    SynthError e;
    auto synth = SynthSink::open(o, e);
    ASSERT_TRUE(synth) << e.message;
    EXPECT_EQ(synth->driver(), "pulseaudio");

    const fs::path file = fs::temp_directory_path() / ("orbelo-rec-" + std::to_string(::getpid()));
    Recorder rec(file);
    ASSERT_TRUE(rec.waitForData());

    const Nanos t0 = monotonicNs() + 100 * kMs;
    msg(*synth, t0, {0xC0, 0});
    for (int i = 0; i < 8; ++i) {
        msg(*synth, t0 + 200 * kMs + i * 125 * kMs, {0x90, static_cast<std::uint8_t>(60 + i), 100});
    }
    msg(*synth, t0 + 3500 * kMs, {0x90, 72, 127}); // pending at the stop: never heard
    std::this_thread::sleep_for(std::chrono::nanoseconds(t0 + 1500 * kMs - monotonicNs()));
    stop(*synth, monotonicNs());
    std::this_thread::sleep_for(3500ms);
    const auto audio = rec.stop();
    if (!std::getenv("ORBELO_KEEP_RECORDING")) {
        fs::remove(file);
    }
    EXPECT_EQ(synth->failure(), 0);

    const auto onset = firstAbove(audio, 0, 1000);
    ASSERT_GE(onset, 0) << "nothing audible in " << audio.size() / 2 << " frames";
    // Loud while the notes play (onset is the first note, 200 ms after t0).
    EXPECT_GT(peak(audio, onset, onset + kRate), 1500);
    // The stop came 1.3 s after the onset. The voices end at once, the reverb dies away in
    // well under a second; from 1.2 s after the stop everything is silent to the end,
    // where the pending note would have sounded.
    const std::int64_t quietFrom = onset + kRate * 13 / 10 + kRate * 12 / 10;
    ASSERT_GT(static_cast<std::int64_t>(audio.size() / 2), quietFrom + kRate * 3 / 2);
    EXPECT_LT(peak(audio, quietFrom, static_cast<std::int64_t>(audio.size() / 2)), 8);
}

// Polls `done` every 10 ms for at most `limit`: the audio thread and the stream's keeper run
// on their own, on the real clock.
template <typename F> bool within(std::chrono::milliseconds limit, F done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A silent synthesizer closes its audio stream (an open one costs CPU for nothing) and opens
// it again for the next message: the note after the pause is heard, and a closed stream is
// no failure.
TEST(RealtimeSynth, ClosesItsStreamWhileSilentAndOpensItForTheNextNote) {
    ORBELO_NEED_SERVICE(pulseRuns(), "a PulseAudio server");
    SynthOptions o;
    o.drivers = {"pulseaudio"};
    o.idleStreamSeconds = 0.2;
    SynthError e;
    auto synth = SynthSink::open(o, e);
    ASSERT_TRUE(synth) << e.message;
    EXPECT_TRUE(synth->streaming());

    const fs::path file =
        fs::temp_directory_path() / ("orbelo-idle-rec-" + std::to_string(::getpid()));
    Recorder rec(file);
    ASSERT_TRUE(rec.waitForData());

    const Nanos t0 = monotonicNs() + synth->lookahead();
    msg(*synth, t0, {0xC0, 19});
    msg(*synth, t0, {0x90, 60, 110});
    std::this_thread::sleep_for(std::chrono::nanoseconds(t0 + 400 * kMs - monotonicNs()));
    stop(*synth, monotonicNs());
    // Silence for a second (the synthesizer's own quiet time), then the idle time.
    ASSERT_TRUE(within(5000ms, [&] { return !synth->streaming(); }));
    EXPECT_EQ(synth->failure(), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(synth->streaming());
    EXPECT_EQ(synth->failure(), 0);

    const Nanos t1 = monotonicNs() + synth->lookahead();
    msg(*synth, t1, {0x90, 67, 110});
    ASSERT_TRUE(within(2000ms, [&] { return synth->streaming(); }));
    std::this_thread::sleep_for(std::chrono::nanoseconds(t1 + 400 * kMs - monotonicNs()));
    stop(*synth, monotonicNs());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(synth->failure(), 0);
    const auto audio = rec.stop();
    if (!std::getenv("ORBELO_KEEP_RECORDING")) {
        fs::remove(file);
    }
    const auto first = firstAbove(audio, 0, 1000);
    ASSERT_GE(first, 0) << "nothing audible in " << audio.size() / 2 << " frames";
    // The stop comes 0.4 s after the first note; the second starts well over a second later.
    const auto second = firstAbove(audio, first + kRate, 1000);
    ASSERT_GE(second, 0) << "the note after the idle stream is not heard";
    // Silent from 50 ms after the stop until the attack of the second note.
    EXPECT_LT(peak(audio, first + kRate * 45 / 100, second - kRate / 20), 33);
    EXPECT_GT(peak(audio, second, second + kRate / 4), 1500);
}

// The properties of this process's sink inputs, as `pactl list sink-inputs` prints them
// ("media.role = \"music\""), one string per stream.
std::vector<std::string> ourSinkInputs() {
    std::vector<std::string> inputs;
    FILE* pipe = ::popen("pactl list sink-inputs", "r");
    if (!pipe) {
        return inputs;
    }
    std::string text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        text.append(buffer, n);
    }
    ::pclose(pipe);
    const std::string ours = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
    for (std::size_t at = text.find("Sink Input #"); at != std::string::npos;) {
        const std::size_t next = text.find("Sink Input #", at + 1);
        const std::string block = text.substr(at, next - at);
        if (block.find(ours) != std::string::npos) {
            inputs.push_back(block);
        }
        at = next;
    }
    return inputs;
}

// The desktop's mixer lists the synthesizer's stream under the program's name, icon and the
// music role (the options' defaults), or under what the options say.
TEST(RealtimeSynth, TheStreamCarriesTheNamesOfTheOptions) {
    ORBELO_NEED_SERVICE(pulseRuns(), "a PulseAudio server");
    SynthOptions mine;
    mine.applicationName = "Jukebox Test";
    mine.iconName = "jukebox-test";
    mine.mediaRole = "game";
    mine.streamName = "Piece 1";
    for (const SynthOptions& names : {SynthOptions{}, mine}) {
        SynthOptions o = names;
        o.drivers = {"pulseaudio"};
        o.idleStreamSeconds = 600; // the stream stays while it is looked at
        SynthError e;
        auto synth = SynthSink::open(o, e);
        ASSERT_TRUE(synth) << e.message;
        const auto inputs = ourSinkInputs();
        ASSERT_EQ(inputs.size(), 1u);
        for (const std::string& property : {"application.name = \"" + names.applicationName + "\"",
                                            "application.icon_name = \"" + names.iconName + "\"",
                                            "media.role = \"" + names.mediaRole + "\"",
                                            "media.name = \"" + names.streamName + "\""}) {
            EXPECT_NE(inputs[0].find(property), std::string::npos) << property << " in\n"
                                                                   << inputs[0];
        }
    }
    EXPECT_EQ(SynthOptions{}.applicationName, "Orbelo32");
    EXPECT_EQ(SynthOptions{}.mediaRole, "music");
}

bool jackRuns() {
    jack_status_t status{};
    jack_client_t* c = jack_client_open("orbelo-probe", JackNoStartServer, &status);
    if (!c) {
        return false;
    }
    jack_client_close(c);
    return true;
}

// The same through a JACK server, which runs at its own rate (48 kHz here): the notes sound
// while they should, the stop silences them, and nothing sounds before the first note.
TEST(RealtimeSynth, PlaysIntoJackAndStops) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    orbelo::out::test::JackAudioCapture rec("orbelo-test-audio");
    ASSERT_TRUE(rec.ok());
    SynthOptions o;
    o.drivers = {"jack"};
    SynthError e;
    auto synth = SynthSink::open(o, e);
    ASSERT_TRUE(synth) << e.message;
    EXPECT_EQ(synth->sampleRate(), rec.sampleRate());
    ASSERT_TRUE(rec.connectFrom("orbelo32"));
    std::this_thread::sleep_for(200ms);

    const Nanos t0 = monotonicNs() + 300 * kMs;
    msg(*synth, t0, {0xC0, 19}); // church organ: holds its level until the note ends
    msg(*synth, t0 + 200 * kMs, {0x90, 60, 110});
    msg(*synth, t0 + 3500 * kMs, {0x90, 72, 127}); // pending at the stop: never heard
    std::this_thread::sleep_for(std::chrono::nanoseconds(t0 + 1200 * kMs - monotonicNs()));
    const Nanos stopped = monotonicNs();
    stop(*synth, stopped);
    std::this_thread::sleep_for(3000ms);
    EXPECT_EQ(synth->failure(), 0);

    const Nanos toRaw = orbelo::out::monotonicToRawOffset();
    float before = 0, playing = 0, after = 0;
    for (const auto& p : rec.periods()) {
        const Nanos t = p.timeNs - toRaw;
        if (t < t0 + 150 * kMs) {
            before = std::max(before, p.peak);
        } else if (t > t0 + 300 * kMs && t < t0 + 900 * kMs) {
            playing = std::max(playing, p.peak);
        } else if (t > stopped + 1200 * kMs) {
            after = std::max(after, p.peak);
        }
    }
    EXPECT_LT(before, 1.0f / 32768);
    EXPECT_GT(playing, 0.05f);
    EXPECT_LT(after, 8.0f / 32768);
}

// The shared synthesizer of device 0 outlives its sinks: the next piece opens at once, on the
// same stream.
TEST(RealtimeSynth, DeviceZeroKeepsItsStreamAcrossSongs) {
    ORBELO_NEED_SERVICE(pulseRuns(), "a PulseAudio server");
    DeviceOptions o;
    o.alsaPorts = false;
    o.jackPorts = false;
    o.synth.drivers = {"pulseaudio"};
    auto list = SystemDevices::create(o);
    int error = -1;
    auto first = list->open(0, error);
    ASSERT_TRUE(first) << list->lastMessage();
    first.reset();
    auto second = list->open(0, error);
    ASSERT_TRUE(second) << list->lastMessage();
    EXPECT_EQ(error, 0);
    second->songChanged();
    EXPECT_EQ(second->failure(), 0);
}

TEST(RealtimeSynth, NoServerIsCannotOpenAndNoHang) {
    const std::string pulse = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    const std::string jack =
        std::getenv("JACK_DEFAULT_SERVER") ? std::getenv("JACK_DEFAULT_SERVER") : "";
    ::setenv("PULSE_SERVER", "unix:/nonexistent/orbelo/native", 1);
    ::setenv("JACK_DEFAULT_SERVER", "orbelo-no-such-server", 1);
    SynthError e;
    auto synth = SynthSink::open({}, e);
    auto restore = [](const char* name, const std::string& v) {
        v.empty() ? ::unsetenv(name) : ::setenv(name, v.c_str(), 1);
    };
    restore("PULSE_SERVER", pulse);
    restore("JACK_DEFAULT_SERVER", jack);
    EXPECT_FALSE(synth);
    EXPECT_EQ(e.code, orbelo::seq::kErrCannotOpenDevice);
    EXPECT_NE(e.message.find("pulseaudio"), std::string::npos) << e.message;
}
