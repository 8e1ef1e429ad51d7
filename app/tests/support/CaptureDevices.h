#pragma once
// A device list of capture outputs for tests: `count` devices named "Capture 0" ...; every
// open hands out a new capture sink and counts it. The messages each device received are
// kept across opens. Devices can be made absent and present again, as ports that go away
// and come back, and the change announced as a watched list announces it. A device's outputs
// can be made to behave as the built-in synthesizer's without a sound server: failing to get
// ready, stalled while the server is away, failed for good.

#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Devices.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orbelo::app::test {

class CaptureDevices final : public seq::DeviceList {
public:
    CaptureDevices(const seq::Clock& clock, int count = 2);

    int count() const override { return count_ - later_; }
    std::string name(int id) const override;
    std::unique_ptr<seq::MidiSink> open(int id, int& error) override;
    int mapperDevice() const override { return mapper_; }
    bool present(int id) const override;
    void watch(std::function<void()> changed) override { changed_ = std::move(changed); }
    bool lookEverywhere() override;

    void setPresent(int id, bool present);
    void setMapper(int id) { mapper_ = id; }
    // The last `n` devices are listed only once someone looks everywhere (as JACK ports are).
    void listLater(int n) { later_ = n; }
    int looks() const { return looks_; }
    // Calls the watcher, on a thread of its own as a real list does.
    void announce();
    bool watched() const { return static_cast<bool>(changed_); }

    // Note-on messages (velocity > 0) device `id` received so far.
    int noteOns(int id) const;
    int opens(int id) const;

    // Device `id`'s outputs fail to get ready (prepare) with `code`, `why` telling the user;
    // 0: they are ready. Only outputs opened from now on.
    void setNotReady(int id, int code, seq::DeviceTrouble why = {});
    // Device `id`'s outputs stall at clock time `at` (0: they play again).
    void setStalled(int id, seq::Nanos at);
    // Device `id`'s outputs opened so far fail with `code` (0: they work), `why` telling the
    // user; the device opened again works.
    void setFailed(int id, int code, seq::DeviceTrouble why = {});
    seq::DeviceTrouble trouble(int id) const override;

private:
    struct Record;
    const seq::Clock& clock_;
    int count_;
    std::shared_ptr<std::vector<Record>> records_;
    std::vector<bool> present_;
    int mapper_ = 0;
    int later_ = 0;
    int looks_ = 0;
    std::function<void()> changed_;
};

} // namespace orbelo::app::test
