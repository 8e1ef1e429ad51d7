#include "JackCapture.h"
#include "LiveServices.h"
#include "orbelo/base/MonotonicTime.h"
#include "orbelo/base/Utf8.h"
#include "orbelo/outputs/JackMidiSink.h"
#include "orbelo/outputs/RtMidiSink.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/testsupport/Poll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <iostream>

using namespace orbelo::out;
using orbelo::out::test::JackCapture;
using orbelo::out::test::jackRuns;
using namespace std::chrono_literals;

namespace {

using orbelo::base::monotonicNs;

constexpr Nanos kMs = 1'000'000;

// Real time: JACK runs on its own clock.
bool waitFor(const std::function<bool()>& done) {
    return orbelo::testsupport::waitFor(done, 5000ms);
}

} // namespace

// The player's path to a JACK port: the device list finds the port, opens it, and every
// message arrives in order, on the frame of its due time.
TEST(JackMidi, EveryEventArrivesInOrderOnItsDueFrame) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    JackCapture capture("orbelo-test-synth");
    ASSERT_TRUE(capture.ok());

    auto list = SystemDevices::create({});
    int id = -1;
    for (int i = 1; i < list->count(); ++i) {
        if (list->devices()[static_cast<std::size_t>(i)].port == capture.portName()) {
            id = i;
        }
    }
    ASSERT_GT(id, 0) << "the capture port is not in the device list";
    EXPECT_EQ(list->name(id), orbelo::base::cutUtf8(capture.portName(), kMaxProductName));
    int error = -1;
    auto sink = list->open(id, error);
    ASSERT_TRUE(sink) << error;
    EXPECT_GT(sink->lookahead(), 0);

    // Due times spread over many periods and over every position within one.
    const int rate = static_cast<int>(jack_get_sample_rate(capture.client()));
    const Nanos t0 = monotonicNs() + 200 * kMs;
    std::vector<Nanos> due;
    for (int i = 0; i < 60; ++i) {
        due.push_back(t0 + i * 7'919'000);
    }
    for (std::size_t i = 0; i < due.size(); ++i) {
        const std::uint8_t on[] = {0x90, static_cast<std::uint8_t>(i), 100};
        sink->send(on, due[i]);
    }
    const bool all = waitFor([&] { return capture.events().size() >= due.size(); });
    auto got = capture.events();
    // A cycle the server missed on a busy machine (an xrun) may lose the events in it; that
    // is the machine, not the sink. Otherwise every event arrives.
    if (capture.xruns() == 0) {
        ASSERT_TRUE(all);
        ASSERT_EQ(got.size(), due.size());
    } else {
        std::cout << capture.xruns() << " xruns: " << got.size() << " of " << due.size()
                  << " events arrived\n";
        ASSERT_GE(got.size(), due.size() / 2);
    }

    // Each arrives on the frame whose time (by the server's estimate of its period) is the
    // due time, give or take the rounding to a frame. Never early; late only when a busy
    // machine stalls the JACK graph, which may happen to single events but not to the typical
    // one. The benchmark gives the real figures.
    const Nanos toRaw = monotonicToRawOffset();
    const Nanos frameNs = 1'000'000'000 / rate;
    std::vector<Nanos> lateness;
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].size, 3u);
        const std::size_t i = got[k].bytes[1];
        ASSERT_LT(i, due.size());
        if (k > 0) {
            EXPECT_GT(i, got[k - 1].bytes[1]) << "out of order at " << k;
            EXPECT_GE(got[k].frame, got[k - 1].frame);
        }
        lateness.push_back(got[k].timeNs - (due[i] + toRaw));
        EXPECT_GE(lateness.back(), -frameNs) << "event " << i << " early";
    }
    std::nth_element(lateness.begin(), lateness.begin() + lateness.size() / 2, lateness.end());
    EXPECT_LE(lateness[lateness.size() / 2], frameNs);
}

TEST(JackMidi, APortThatDisappearsIsAFailure) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    JackCapture capture("orbelo-test-unplug");
    ASSERT_TRUE(capture.ok());
    int error = -1;
    auto sink = JackMidiSink::open({"orbelo", capture.portName()}, error);
    ASSERT_TRUE(sink) << error;
    // Connected: a message goes through.
    const std::uint8_t silence[] = {0xB0, 123, 0};
    sink->send(silence, monotonicNs());
    ASSERT_TRUE(waitFor([&] { return !capture.events().empty(); }));
    EXPECT_EQ(sink->failure(), 0);
    capture.close();
    EXPECT_TRUE(waitFor([&] { return sink->failure() == orbelo::seq::kErrHardware; }));
    // Still safe to use.
    const std::uint8_t off[] = {0xB0, 123, 0};
    sink->send(off, monotonicNs());
    sink->discardPending();
}

TEST(JackMidi, DiscardedMessagesNeverArrive) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    JackCapture capture("orbelo-test-discard");
    ASSERT_TRUE(capture.ok());
    int error = -1;
    auto sink = JackMidiSink::open({"orbelo", capture.portName()}, error);
    ASSERT_TRUE(sink) << error;
    const Nanos t0 = monotonicNs();
    const std::uint8_t late[] = {0x90, 60, 100};
    sink->send(late, t0 + 400 * kMs);
    sink->discardPending();
    const std::uint8_t silence[] = {0xB0, 123, 0};
    sink->send(silence, t0);
    // Due after the discarded note: once it has arrived, the note would have too.
    const std::uint8_t marker[] = {0xB0, 121, 0};
    sink->send(marker, t0 + 500 * kMs);
    ASSERT_TRUE(waitFor([&] { return capture.events().size() >= 2; }));
    const auto got = capture.events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes[1], 123);
    EXPECT_EQ(got[1].bytes[1], 121);
}

// RtMidi's JACK backend (the reference of the timing benchmark) reaches the same port.
TEST(JackMidi, RtMidiJackBackendDelivers) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    JackCapture capture("orbelo-test-rtmidi");
    ASSERT_TRUE(capture.ok());
    const auto ports = listRtMidiPorts(PortApi::Jack);
    ASSERT_NE(std::find(ports.begin(), ports.end(), capture.portName()), ports.end());
    int error = -1;
    auto sink = RtMidiSink::open(PortApi::Jack, capture.portName(), error);
    ASSERT_TRUE(sink) << error;
    ASSERT_TRUE(waitFor([&] { return capture.connected(); })); // RtMidi connects on its own
    for (std::uint8_t i = 0; i < 10; ++i) {
        const std::uint8_t on[] = {0x90, i, 100};
        sink->send(on, 0);
    }
    ASSERT_TRUE(waitFor([&] { return capture.events().size() >= 10; }));
    const auto got = capture.events();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].bytes[1], i);
    }
    EXPECT_EQ(sink->failure(), 0);
}

TEST(JackMidi, NoServerIsCannotOpenAndNoHang) {
    const char* old = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = old ? old : "";
    ::setenv("JACK_DEFAULT_SERVER", "orbelo-no-such-server", 1);
    int error = 0;
    auto sink = JackMidiSink::open({"orbelo", "x:y"}, error);
    const auto ports = listJackMidiPorts();
    const auto rtPorts = listRtMidiPorts(PortApi::Jack);
    if (old) {
        ::setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    } else {
        ::unsetenv("JACK_DEFAULT_SERVER");
    }
    EXPECT_FALSE(sink);
    EXPECT_EQ(error, orbelo::seq::kErrCannotOpenDevice);
    EXPECT_TRUE(ports.empty());
    EXPECT_TRUE(rtPorts.empty());
}

TEST(JackMidi, FrameOffsetsWithinAPeriod) {
    // Period of 256 frames from 1'000'000 ns to 6'333'333 ns.
    const Nanos start = 1'000'000;
    const Nanos end = start + 5'333'333;
    EXPECT_EQ(JackMidiSink::frameOffset(start - 500'000, start, end, 256, 0), 0); // late
    EXPECT_EQ(JackMidiSink::frameOffset(start, start, end, 256, 0), 0);
    EXPECT_EQ(JackMidiSink::frameOffset(start + 2'666'667, start, end, 256, 0), 128);
    EXPECT_EQ(JackMidiSink::frameOffset(end - 1, start, end, 256, 0), 255);
    EXPECT_EQ(JackMidiSink::frameOffset(end, start, end, 256, 0), 256);            // next period
    EXPECT_EQ(JackMidiSink::frameOffset(start + 10'000, start, end, 256, 40), 40); // in order
}
