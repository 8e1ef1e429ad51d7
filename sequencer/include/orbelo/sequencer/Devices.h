#pragma once
// The list of output devices: device 0 is the built-in synthesizer, then every MIDI output
// port found when the list was made. "Mapper" is the default device.

#include "orbelo/sequencer/MidiSink.h"

#include <memory>
#include <string>

namespace orbelo::seq {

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
};

} // namespace orbelo::seq
