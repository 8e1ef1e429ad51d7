#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Errors.h"

#include <gtest/gtest.h>

using namespace orbelo::out;

// Without ports (the backends switched off stand in for a machine without any), the list
// holds the synthesizer alone, and numbers outside it are refused.
TEST(SystemDevices, WithoutPortsOnlyTheSynthesizer) {
    DeviceOptions o;
    o.alsaPorts = false;
    o.jackPorts = false;
    o.mapperPort = "no such port";
    auto list = SystemDevices::create(o);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->name(0), "Synth: TimGM6mb");
    EXPECT_EQ(list->name(1), "");
    EXPECT_EQ(list->name(-1), "");
    EXPECT_EQ(list->mapperDevice(), 0);
    int error = 0;
    EXPECT_FALSE(list->open(1, error));
    EXPECT_EQ(error, orbelo::seq::kErrOutputDeviceId);
}

// No /dev/snd/seq on these machines: RtMidi's ALSA backend throws, the listing does not.
TEST(SystemDevices, AMissingAlsaSequencerIsNoError) {
    DeviceOptions o;
    o.jackPorts = false;
    auto list = SystemDevices::create(o);
    EXPECT_GE(list->count(), 1);
    EXPECT_EQ(list->devices()[0].kind, SystemDevices::Kind::Synth);
}

TEST(SystemDevices, ABrokenSoundFontIsReportedOnOpen) {
    DeviceOptions o;
    o.alsaPorts = false;
    o.jackPorts = false;
    o.synth.soundFont = "/nonexistent/broken.sf2";
    auto list = SystemDevices::create(o);
    EXPECT_EQ(list->name(0), "Synth: broken");
    int error = 0;
    EXPECT_FALSE(list->open(0, error));
    EXPECT_EQ(error, orbelo::seq::kErrCannotLoadDriver);
    EXPECT_NE(list->lastMessage().find("/nonexistent/broken.sf2"), std::string::npos);
}

// A SoundFont chosen later takes effect on the next open of the synthesizer.
TEST(SystemDevices, ANewSoundFontIsLoadedOnTheNextOpen) {
    DeviceOptions o;
    o.alsaPorts = false;
    o.jackPorts = false;
    auto list = SystemDevices::create(o);
    SynthOptions broken;
    broken.soundFont = "/nonexistent/other.sf3";
    list->setSynthOptions(broken);
    int error = 0;
    EXPECT_FALSE(list->open(0, error));
    EXPECT_EQ(error, orbelo::seq::kErrCannotLoadDriver);
    EXPECT_NE(list->lastMessage().find("/nonexistent/other.sf3"), std::string::npos);
}
