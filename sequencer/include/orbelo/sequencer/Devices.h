#pragma once
// The list of output devices: device 0 is the built-in synthesizer, then every MIDI output
// port found. "Mapper" is the default device. A list that follows the system's ports keeps
// each port's number for as long as it lives: a port that goes away stays in the list as
// absent (and comes back under its number), a new one is added at the end.

#include "orbelo/sequencer/MidiSink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orbelo::seq {

// Why a device does not play, for the user's message.
struct DeviceTrouble {
    int code = 0;        // Errors.h; 0: it plays, or nothing is known
    std::string message; // in English, for the log and the tools
    // No sound server answered the built-in synthesizer (or the one it used did not come
    // back): the audio systems tried, by the names users know ("PulseAudio", "JACK").
    std::vector<std::string> soundServersTried;
};

class DeviceList {
public:
    virtual ~DeviceList() = default;

    virtual int count() const = 0;
    // Product name of device `id` (0 <= id < count()), or "" for a bad id.
    virtual std::string name(int id) const = 0;
    // The device "Mapper" stands for.
    virtual int mapperDevice() const { return 0; }
    // Opens device `id`; on failure returns null and sets `error` (Errors.h).
    virtual std::unique_ptr<MidiSink> open(int id, int& error) = 0;
    // Why device `id` does not play: its last open failed (also one still going on beside
    // the caller that failed since), or what it handed out failed later.
    virtual DeviceTrouble trouble(int id) const {
        (void)id;
        return {};
    }
    // Whether device `id` is there now (a port that went away is not).
    virtual bool present(int id) const { return id >= 0 && id < count(); }
    // `changed` runs, on a thread of the list's own, each time ports came or went; an empty
    // function ends that, and once this returns it runs no more. A list that does not follow
    // the system never calls it.
    virtual void watch(std::function<void()> changed) { (void)changed; }
    // Someone is about to look at the list (a menu of the devices opens): ports that are only
    // looked for on demand are looked for now, and followed from then on. True when the list
    // changed.
    virtual bool lookEverywhere() { return false; }
};

} // namespace orbelo::seq
