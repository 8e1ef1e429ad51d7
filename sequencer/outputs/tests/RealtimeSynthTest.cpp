#include "JackAudioCapture.h"
#include "LiveServices.h"
#include "TestAudio.h"
#include "orbelo/base/MonotonicTime.h"
#include "orbelo/outputs/JackMidiSink.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/testsupport/Poll.h"
#include "orbelo/testsupport/SoundServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

using namespace orbelo::out;
using orbelo::out::test::firstAbove;
using orbelo::out::test::jackRuns;
using orbelo::out::test::peak;
using orbelo::testsupport::pulseRuns;
using orbelo::testsupport::SinkRecorder;
using orbelo::testsupport::waitFor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using orbelo::base::monotonicNs;

constexpr Nanos kMs = 1'000'000;
constexpr int kRate = SinkRecorder::kRate;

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
    SinkRecorder rec(file.string());
    ASSERT_TRUE(waitFor([&] { return rec.bytes() > 4800; }, 5000ms)) << "parec records nothing";

    const Nanos t0 = monotonicNs() + 100 * kMs;
    msg(*synth, t0, {0xC0, 0});
    for (int i = 0; i < 8; ++i) {
        msg(*synth, t0 + 200 * kMs + i * 125 * kMs, {0x90, static_cast<std::uint8_t>(60 + i), 100});
    }
    msg(*synth, t0 + 3500 * kMs, {0x90, 72, 127}); // pending at the stop: never heard
    std::this_thread::sleep_for(std::chrono::nanoseconds(t0 + 1500 * kMs - monotonicNs()));
    stop(*synth, monotonicNs());
    std::this_thread::sleep_for(3500ms);
    rec.end();
    const auto audio = rec.samples();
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
    SinkRecorder rec(file.string());
    ASSERT_TRUE(waitFor([&] { return rec.bytes() > 4800; }, 5000ms)) << "parec records nothing";

    const Nanos t0 = monotonicNs() + synth->lookahead();
    msg(*synth, t0, {0xC0, 19});
    msg(*synth, t0, {0x90, 60, 110});
    std::this_thread::sleep_for(std::chrono::nanoseconds(t0 + 400 * kMs - monotonicNs()));
    stop(*synth, monotonicNs());
    // Silence for a second (the synthesizer's own quiet time), then the idle time.
    ASSERT_TRUE(waitFor([&] { return !synth->streaming(); }, 5000ms));
    EXPECT_EQ(synth->failure(), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(synth->streaming());
    EXPECT_EQ(synth->failure(), 0);

    const Nanos t1 = monotonicNs() + synth->lookahead();
    msg(*synth, t1, {0x90, 67, 110});
    ASSERT_TRUE(waitFor([&] { return synth->streaming(); }, 2000ms));
    std::this_thread::sleep_for(std::chrono::nanoseconds(t1 + 400 * kMs - monotonicNs()));
    stop(*synth, monotonicNs());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(synth->failure(), 0);
    rec.end();
    const auto audio = rec.samples();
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

// An environment variable set for the life of the object, then put back.
class EnvSet {
public:
    EnvSet(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvSet() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The PulseAudio server goes away while a note sounds and comes back, as a desktop restarts
// its sound server: the synthesizer says at once that it waits (where it stopped playing),
// asks for the server again by itself, and the note still sounds afterwards, without
// anything sent in the meantime.
TEST(RealtimeSynth, APulseAudioServerThatRestartsIsWaitedForAndTheNotesSoundOn) {
    ORBELO_NEED_SERVICE(pulseRuns(), "a PulseAudio server");
    orbelo::testsupport::OwnPulseServer server;
    ASSERT_TRUE(server.start());
    EnvSet pulse("PULSE_SERVER", server.address());
    SynthOptions o;
    o.drivers = {"pulseaudio"};
    SynthError e;
    auto synth = SynthSink::open(o, e);
    ASSERT_TRUE(synth) << e.message;

    const Nanos t0 = monotonicNs() + synth->lookahead();
    msg(*synth, t0, {0xC0, 19}); // church organ: holds its level while the key is down
    msg(*synth, t0, {0x90, 60, 110});
    std::this_thread::sleep_for(std::chrono::nanoseconds(t0 + 400 * kMs - monotonicNs()));
    EXPECT_EQ(synth->stalledAt(), 0);
    server.kill();
    ASSERT_TRUE(waitFor([&] { return synth->stalledAt() != 0; }, 5000ms));
    // Where it stopped playing: after the note began, not after the moment it was told.
    EXPECT_GE(synth->stalledAt(), t0);
    EXPECT_LE(synth->stalledAt(), monotonicNs());
    EXPECT_EQ(synth->failure(), 0);
    EXPECT_FALSE(synth->streaming());

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitFor([&] { return synth->stalledAt() == 0; }, 5000ms));
    EXPECT_TRUE(synth->streaming());
    EXPECT_EQ(synth->failure(), 0);
    const fs::path file =
        fs::temp_directory_path() / ("orbelo-after-rec-" + std::to_string(::getpid()));
    SinkRecorder rec(file.string());
    ASSERT_TRUE(waitFor([&] { return rec.bytes() > kRate; }, 5000ms)) << "parec records nothing";
    rec.end();
    EXPECT_GT(rec.peak(0), 1500) << "the note struck before is not heard after the restart";
    fs::remove(file);
}

// A server that stays away: after the wait the synthesizer gives up, with the message of a
// sound server that does not answer.
TEST(RealtimeSynth, AServerThatStaysAwayIsAFailureAfterTheWait) {
    ORBELO_NEED_SERVICE(pulseRuns(), "a PulseAudio server");
    orbelo::testsupport::OwnPulseServer server;
    ASSERT_TRUE(server.start());
    EnvSet pulse("PULSE_SERVER", server.address());
    SynthOptions o;
    o.drivers = {"pulseaudio"};
    o.serverWaitSeconds = 0.5;
    SynthError e;
    auto synth = SynthSink::open(o, e);
    ASSERT_TRUE(synth) << e.message;
    server.kill();
    ASSERT_TRUE(waitFor([&] { return synth->failure() != 0; }, 10000ms));
    EXPECT_EQ(synth->failure(), orbelo::seq::kErrHardware);
    const SynthError why = synth->failureReason();
    EXPECT_EQ(why.tried, std::vector<std::string>{"PulseAudio"});
    EXPECT_EQ(why.message, "no sound server answers (tried PulseAudio)");
    // For good: a server that comes back later is for the next open.
    ASSERT_TRUE(server.start());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(synth->failure(), orbelo::seq::kErrHardware);
}

// The same with JACK: the client is dropped with its server and joins the new one.
TEST(RealtimeSynth, AJackServerThatRestartsIsWaitedForAndTheNotesSoundOn) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    orbelo::testsupport::OwnJackServer server("orbelo-own-jack-" + std::to_string(::getpid()));
    ASSERT_TRUE(server.start());
    EnvSet jack("JACK_DEFAULT_SERVER", server.name());
    SynthOptions o;
    o.drivers = {"jack"};
    SynthError e;
    auto synth = SynthSink::open(o, e);
    ASSERT_TRUE(synth) << e.message;

    const Nanos t0 = monotonicNs() + synth->lookahead();
    msg(*synth, t0, {0xC0, 19});
    msg(*synth, t0, {0x90, 60, 110});
    std::this_thread::sleep_for(std::chrono::nanoseconds(t0 + 300 * kMs - monotonicNs()));
    server.kill();
    ASSERT_TRUE(waitFor([&] { return synth->stalledAt() != 0; }, 5000ms));
    EXPECT_EQ(synth->failure(), 0);

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitFor([&] { return synth->stalledAt() == 0; }, 5000ms));
    EXPECT_EQ(synth->failure(), 0);
    orbelo::out::test::JackAudioCapture rec("orbelo-test-audio");
    ASSERT_TRUE(rec.ok());
    ASSERT_TRUE(rec.connectFrom("orbelo32"));
    std::this_thread::sleep_for(500ms);
    float heard = 0;
    for (const auto& p : rec.periods()) {
        heard = std::max(heard, p.peak);
    }
    EXPECT_GT(heard, 0.05f) << "the note struck before is not heard after the restart";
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
    // What was tried, by the names users know, for the program's and the tools' messages.
    EXPECT_EQ(e.tried, (std::vector<std::string>{"PulseAudio", "JACK", "ALSA"}));
    EXPECT_EQ(e.message, "no sound server answers (tried PulseAudio, JACK, ALSA)");
}

// Device 0 opened in the background hands out its sink at once; the player's first play
// waits for it. A synthesizer that cannot open says so at that play, and the next open of
// the device tries again (with the SoundFont mended, it sounds).
TEST(RealtimeSynth, DeviceZeroOpenedInTheBackgroundIsReadyAtThePlayersFirstPlay) {
    DeviceOptions o;
    o.alsaPorts = false;
    o.jackPorts = false;
    o.synth.drivers = {"pulseaudio"};
    o.synth.soundFont = "/nonexistent/orbelo/none.sf2";
    o.openSynthInBackground = true;
    auto list = SystemDevices::create(o);
    int error = -1;
    auto broken = list->open(0, error);
    ASSERT_TRUE(broken);
    EXPECT_EQ(error, 0);
    msg(*broken, monotonicNs(), {0x90, 60, 100}); // dropped: nothing sounds yet
    EXPECT_EQ(broken->prepare(), orbelo::seq::kErrCannotLoadDriver);
    // Its failure stays with it, so that the device is opened anew for the next play.
    EXPECT_EQ(broken->failure(), orbelo::seq::kErrCannotLoadDriver);
    EXPECT_EQ(list->trouble(0).code, orbelo::seq::kErrCannotLoadDriver);
    broken.reset();

    ORBELO_NEED_SERVICE(pulseRuns(), "a PulseAudio server");
    list->setSoundFont({});
    auto synth = list->open(0, error);
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->prepare(), 0);
    EXPECT_GT(synth->lookahead(), 0);
    EXPECT_EQ(synth->failure(), 0);
    // Ready now: a second sink shares it and has nothing left to wait for.
    auto second = list->open(0, error);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->prepare(), 0);
}
