#pragma once
// A device list with one device that plays to nothing, for use before real outputs exist
// and wherever no sound is wanted.

#include "orbelo/sequencer/Devices.h"

namespace orbelo::seq {

class NullDeviceList final : public DeviceList {
public:
    int count() const override { return 1; }
    std::string name(int id) const override { return id == 0 ? "Null output" : ""; }
    std::unique_ptr<MidiSink> open(int id, int& error) override;
};

} // namespace orbelo::seq
