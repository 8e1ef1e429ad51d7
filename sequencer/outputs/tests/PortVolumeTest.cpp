#include "orbelo/outputs/PortVolume.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Sinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orbelo::out::PortVolumeSink;
using orbelo::seq::CaptureSink;
using orbelo::seq::ManualClock;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Port {
    ManualClock clock;
    CaptureSink* capture = nullptr;
    std::shared_ptr<std::atomic<float>> factor = std::make_shared<std::atomic<float>>(1.0f);
    std::unique_ptr<PortVolumeSink> sink;

    Port() {
        auto c = std::make_unique<CaptureSink>(clock);
        capture = c.get();
        sink = std::make_unique<PortVolumeSink>(std::move(c), factor);
    }
    void send(const Bytes& b) { sink->send(b, 0); }
    // What reached the port, as hex messages.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& m : capture->messages()) {
            std::string s;
            for (std::uint8_t b : m.bytes) {
                static const char* hex = "0123456789abcdef";
                s += hex[b >> 4];
                s += hex[b & 15];
            }
            out.push_back(s);
        }
        return out;
    }
    // The channel volumes the port got for `channel`, in order.
    std::vector<int> volumes(int channel) const {
        std::vector<int> v;
        for (const auto& m : capture->messages()) {
            if (m.bytes.size() == 3 && m.bytes[0] == (0xB0 | channel) && m.bytes[1] == 7)
                v.push_back(m.bytes[2]);
        }
        return v;
    }
};

} // namespace

// At full volume the port gets the piece's bytes unchanged.
TEST(PortVolume, FullVolumePassesEverythingThrough) {
    Port p;
    p.send({0xB0, 7, 90});
    p.send({0x90, 60, 100});
    p.send({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    EXPECT_EQ(p.sent(), (std::vector<std::string>{"b0075a", "903c64", "f07e7f0901f7"}));
}

// A lower volume scales what the piece sets, sends every channel its scaled volume when it
// changes (channels never set at the default of 100), and a reset puts the piece's volumes
// back to that default.
TEST(PortVolume, ChannelVolumesAreScaled) {
    Port p;
    p.send({0xB1, 7, 80});
    p.factor->store(0.5f);
    p.send({0x91, 60, 100}); // the change goes out with the next message
    EXPECT_EQ(p.volumes(1), (std::vector<int>{80, 40}));
    EXPECT_EQ(p.volumes(0), (std::vector<int>{50}));
    EXPECT_EQ(p.volumes(15), (std::vector<int>{50}));
    EXPECT_EQ(p.sent().back(), "913c64");

    p.send({0xB1, 7, 127});
    EXPECT_EQ(p.volumes(1).back(), 64);
    p.send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}); // GS reset
    EXPECT_EQ(p.volumes(1).back(), 50);
    p.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7}); // no reset: nothing more
    EXPECT_EQ(p.volumes(1).size(), 4u);

    p.factor->store(0.0f);
    p.send({0xB2, 7, 127});
    EXPECT_EQ(p.volumes(2).back(), 0);
    p.factor->store(1.0f);
    p.send({0x92, 60, 1});
    EXPECT_EQ(p.volumes(2).back(), 127);
    EXPECT_EQ(p.volumes(1).back(), 100);
}

// A new piece starts from the default volumes: the last piece's do not leak into it.
TEST(PortVolume, ANewPieceStartsFromTheDefaults) {
    Port p;
    p.factor->store(0.5f);
    p.send({0xB3, 7, 20});
    p.sink->songChanged();
    p.factor->store(0.6f);
    p.send({0x93, 60, 1});
    EXPECT_EQ(p.volumes(3).back(), 60);
    EXPECT_EQ(p.capture->songChangeCount(), 1);
}
