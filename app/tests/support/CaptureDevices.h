#pragma once
// A device list of capture outputs for tests: `count` devices named "Capture 0" ...; every
// open hands out a new capture sink and counts it. The messages each device received are
// kept across opens.

#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Devices.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orbelo::app::test {

class CaptureDevices final : public seq::DeviceList {
public:
    CaptureDevices(const seq::Clock& clock, int count = 2);

    int count() const override { return count_; }
    std::string name(int id) const override;
    std::unique_ptr<seq::MidiSink> open(int id, int& error) override;

    // Note-on messages (velocity > 0) device `id` received so far.
    int noteOns(int id) const;
    int opens(int id) const;

private:
    struct Record;
    const seq::Clock& clock_;
    int count_;
    std::shared_ptr<std::vector<Record>> records_;
};

} // namespace orbelo::app::test
