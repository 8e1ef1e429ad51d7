#include "JackCapture.h"
#include "JackClient.h"
#include "LiveServices.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/testsupport/Poll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace orbelo::out;
using orbelo::out::test::JackCapture;
using orbelo::out::test::jackRuns;
using namespace std::chrono_literals;

namespace {

bool waitFor(const std::function<bool()>& done) {
    return orbelo::testsupport::waitFor(done, 5000ms);
}

int deviceOf(const SystemDevices& list, const std::string& port) {
    const auto devices = list.devices();
    for (std::size_t i = 1; i < devices.size(); ++i) {
        if (devices[i].port == port) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

// A watched list follows a JACK client's port as it comes, goes and comes back: the port
// is added at the end, keeps its number while absent (the ports after it keep theirs), cannot
// be opened while absent, and "Mapper" stands for it only while it is there.
TEST(PortWatch, AJackPortComesGoesAndComesBackUnderItsNumber) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    DeviceOptions options;
    options.alsaPorts = false;
    options.mapperPort = "orbelo-watch-a:midi_in";
    auto list = SystemDevices::create(options);
    std::atomic<int> changes{0};
    list->watch([&] { changes.fetch_add(1); });
    const int before = list->count();
    ASSERT_EQ(deviceOf(*list, "orbelo-watch-a:midi_in"), -1);
    EXPECT_EQ(list->mapperDevice(), 0);

    auto a = std::make_unique<JackCapture>("orbelo-watch-a");
    ASSERT_TRUE(a->ok());
    ASSERT_TRUE(waitFor([&] { return deviceOf(*list, a->portName()) > 0; }));
    const int na = deviceOf(*list, a->portName());
    EXPECT_EQ(na, before);
    EXPECT_TRUE(list->present(na));
    EXPECT_EQ(list->mapperDevice(), na);
    EXPECT_GE(changes.load(), 1);

    JackCapture b("orbelo-watch-b");
    ASSERT_TRUE(b.ok());
    ASSERT_TRUE(waitFor([&] { return deviceOf(*list, b.portName()) > 0; }));
    const int nb = deviceOf(*list, b.portName());
    EXPECT_EQ(nb, na + 1);

    const int seen = changes.load();
    a.reset();
    ASSERT_TRUE(waitFor([&] { return !list->present(na); }));
    EXPECT_GT(changes.load(), seen);
    EXPECT_EQ(deviceOf(*list, "orbelo-watch-a:midi_in"), na); // kept, absent
    EXPECT_EQ(list->name(na), "orbelo-watch-a:midi_in");
    EXPECT_TRUE(list->present(nb));
    EXPECT_EQ(deviceOf(*list, b.portName()), nb);
    EXPECT_EQ(list->mapperDevice(), 0);
    int error = orbelo::seq::kOk;
    EXPECT_EQ(list->open(na, error), nullptr);
    EXPECT_EQ(error, orbelo::seq::kErrCannotOpenDevice);
    EXPECT_NE(list->lastMessage().find("orbelo-watch-a:midi_in"), std::string::npos);

    a = std::make_unique<JackCapture>("orbelo-watch-a");
    ASSERT_TRUE(a->ok());
    ASSERT_TRUE(waitFor([&] { return list->present(na); }));
    EXPECT_EQ(list->count(), nb + 1); // no new number
    EXPECT_EQ(list->mapperDevice(), na);
    auto sink = list->open(na, error);
    EXPECT_NE(sink, nullptr) << list->lastMessage();
    sink.reset();

    // Once the watch ends, nothing more is reported.
    list->watch({});
    const int last = changes.load();
    a.reset();
    EXPECT_EQ(changes.load(), last);
    EXPECT_TRUE(list->present(na)); // not looked at again
    EXPECT_TRUE(list->refresh());
    EXPECT_FALSE(list->present(na));
}

// A client that stays and unregisters one of its two ports: that port alone goes; one it
// registers later comes, also while the client runs.
TEST(PortWatch, PortsRegisteredAndUnregisteredByARunningClient) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    DeviceOptions options;
    options.alsaPorts = false;
    auto list = SystemDevices::create(options);
    std::atomic<int> changes{0};
    list->watch([&] { changes.fetch_add(1); });
    orbelo::out::test::JackClient client("orbelo-watch-c");
    ASSERT_TRUE(client);
    jack_port_t* one = client.addPort("one", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    jack_port_t* two = client.addPort("two", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    ASSERT_TRUE(one && two);
    ASSERT_TRUE(client.activate([](jack_nframes_t, void*) { return 0; }, nullptr));
    ASSERT_TRUE(waitFor([&] {
        return deviceOf(*list, "orbelo-watch-c:one") > 0 &&
               deviceOf(*list, "orbelo-watch-c:two") > 0;
    }));
    const int n1 = deviceOf(*list, "orbelo-watch-c:one");
    const int n2 = deviceOf(*list, "orbelo-watch-c:two");

    ASSERT_EQ(jack_port_unregister(client.get(), one), 0);
    ASSERT_TRUE(waitFor([&] { return !list->present(n1); }));
    EXPECT_TRUE(list->present(n2));

    jack_port_t* three = client.addPort("three", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    ASSERT_NE(three, nullptr);
    ASSERT_TRUE(waitFor([&] { return deviceOf(*list, "orbelo-watch-c:three") > 0; }));
    EXPECT_EQ(deviceOf(*list, "orbelo-watch-c:three"), std::max(n1, n2) + 1);
    // An output port is no destination: it never shows.
    ASSERT_NE(client.addPort("out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput), nullptr);
    const int count = list->count();
    client.close();
    ASSERT_TRUE(waitFor([&] { return !list->present(n2); }));
    EXPECT_EQ(list->count(), count);
    EXPECT_EQ(deviceOf(*list, "orbelo-watch-c:out"), -1);
    list->watch({});
}

// JACK ports left for later: none at once, nor while only watched (no JACK client, no JACK
// memory in the process); every one once someone looks everywhere, and from then on the watch
// follows the ports that come. A Mapper port among them is found at once all the same.
TEST(PortWatch, JackPortsLaterComeWhenLookedFor) {
    ORBELO_NEED_SERVICE(jackRuns(), "a JACK server");
    JackCapture a("orbelo-watch-later");
    ASSERT_TRUE(a.ok());
    DeviceOptions options;
    options.alsaPorts = false;
    options.jackPortsLater = true;
    auto list = SystemDevices::create(options);
    EXPECT_EQ(deviceOf(*list, a.portName()), -1);
    std::atomic<int> changes{0};
    list->watch([&] { changes.fetch_add(1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(deviceOf(*list, a.portName()), -1);
    EXPECT_EQ(changes.load(), 0);

    EXPECT_TRUE(list->lookEverywhere());
    EXPECT_GT(deviceOf(*list, a.portName()), 0);
    EXPECT_FALSE(list->lookEverywhere()); // once is enough: the watch follows now
    JackCapture b("orbelo-watch-later-b");
    ASSERT_TRUE(b.ok());
    ASSERT_TRUE(waitFor([&] { return deviceOf(*list, b.portName()) > 0; }));
    EXPECT_GE(changes.load(), 1);
    list->watch({});

    options.mapperPort = a.portName();
    auto mapped = SystemDevices::create(options);
    EXPECT_GT(deviceOf(*mapped, a.portName()), 0);
    EXPECT_EQ(mapped->mapperDevice(), deviceOf(*mapped, a.portName()));
}
