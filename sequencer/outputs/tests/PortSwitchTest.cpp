#include "JackCapture.h"
#include "LiveServices.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/CommandFront.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/testsupport/Poll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

using namespace orbelo::out;
using orbelo::out::test::JackCapture;
using orbelo::out::test::jackRuns;
using namespace std::chrono_literals;

namespace {

int deviceOf(const SystemDevices& list, const std::string& port) {
    for (int i = 1; i < list.count(); ++i) {
        if (list.devices()[static_cast<std::size_t>(i)].port == port) {
            return i;
        }
    }
    return -1;
}

bool isNoteOn(const JackCapture::Event& e) {
    return e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
}
bool isAllNotesOff(const JackCapture::Event& e) {
    return e.size == 3 && (e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 123;
}

// Real time: the piece plays on the player's thread, JACK on its own clock.
bool waitFor(const std::function<bool()>& done) {
    return orbelo::testsupport::waitFor(done, 5000ms);
}

bool notesHeard(const JackCapture& port, std::size_t notes) {
    const auto events = port.events();
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), isNoteOn)) >= notes;
}

// The port was silenced after the last note it got.
bool silenced(const JackCapture& port) {
    const auto events = port.events();
    const auto lastNote = std::find_if(events.rbegin(), events.rend(), isNoteOn);
    return std::find_if(events.rbegin(), lastNote, isAllNotesOff) != lastNote;
}

} // namespace

// "set Orbelo port N" while playing, as the program sends it (pause, port, play): the old
// port is silenced and hears nothing more, the new one gets the channel state and the rest
// of the piece.
TEST(PortSwitch, APlayingSongMovesToAnotherJackPort) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    JackCapture first("orbelo-test-first");
    JackCapture second("orbelo-test-second");
    ASSERT_TRUE(first.ok() && second.ok());
    auto list = SystemDevices::create({});
    const int a = deviceOf(*list, first.portName());
    const int b = deviceOf(*list, second.portName());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    orbelo::seq::MonotonicClock clock;
    orbelo::seq::CommandFront front(*list, clock);
    const char* root = std::getenv("ORBELO_TESTDATA");
    const std::string file =
        std::string(root ? root : "testdata") + "/midi/jazz-soft/test-c-major-scale.mid";
    auto send = [&](const std::string& command) { return front.SendString(command, nullptr, 0); };
    ASSERT_EQ(send("Open " + file + " type Sequencer alias Orbelo"), 0);
    ASSERT_EQ(send("set Orbelo port  " + std::to_string(a) + " notify"), 0);
    ASSERT_EQ(send("play Orbelo notify"), 0);
    ASSERT_TRUE(waitFor([&] { return notesHeard(first, 2); })); // a few notes of the scale

    ASSERT_EQ(send("Pause Orbelo notify"), 0);
    ASSERT_EQ(send("set Orbelo port  " + std::to_string(b) + " notify"), 0);
    ASSERT_EQ(send("play Orbelo notify"), 0);
    ASSERT_TRUE(waitFor([&] { return silenced(first); })); // the old port's last messages
    const auto oldPort = first.events();
    ASSERT_TRUE(waitFor([&] { return notesHeard(second, 2); }));
    ASSERT_EQ(send("Stop Orbelo"), 0);
    ASSERT_TRUE(waitFor([&] { return silenced(second); }));
    ASSERT_EQ(send("close Orbelo"), 0);

    const auto one = first.events();
    const auto two = second.events();
    // The first port played, was silenced, and heard nothing after the switch.
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(std::any_of(one.begin(), one.end(), isNoteOn));
    EXPECT_EQ(one.size(), oldPort.size());
    auto lastNote = std::find_if(one.rbegin(), one.rend(), isNoteOn);
    auto lastSilence = std::find_if(one.rbegin(), one.rend(), isAllNotesOff);
    ASSERT_NE(lastSilence, one.rend());
    EXPECT_LT(lastSilence - one.rbegin(), lastNote - one.rbegin()) << "a note after the silence";
    // The second port played the rest and was silenced at the stop.
    EXPECT_TRUE(std::any_of(two.begin(), two.end(), isNoteOn));
    ASSERT_FALSE(two.empty());
    auto lastOnTwo = std::find_if(two.rbegin(), two.rend(), isNoteOn);
    auto silenceOnTwo = std::find_if(two.rbegin(), two.rend(), isAllNotesOff);
    ASSERT_NE(silenceOnTwo, two.rend());
    EXPECT_LT(silenceOnTwo - two.rbegin(), lastOnTwo - two.rbegin());
}
