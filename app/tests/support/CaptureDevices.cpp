#include "CaptureDevices.h"

#include "orbelo/sequencer/Errors.h"

#include <thread>

namespace orbelo::app::test {

struct CaptureDevices::Record {
    std::atomic<int> noteOns{0};
    std::atomic<int> opens{0};
};

namespace {

// Counts note-ons into the device's record; never allocates on send.
class CountingSink final : public seq::MidiSink {
public:
    CountingSink(std::shared_ptr<void> keep, std::atomic<int>& noteOns)
        : keep_(std::move(keep)), noteOns_(noteOns) {}
    void send(std::span<const std::uint8_t> bytes, seq::Nanos) override {
        if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0)
            noteOns_.fetch_add(1, std::memory_order_relaxed);
    }

private:
    std::shared_ptr<void> keep_;
    std::atomic<int>& noteOns_;
};

} // namespace

CaptureDevices::CaptureDevices(const seq::Clock& clock, int count)
    : clock_(clock), count_(count), records_(std::make_shared<std::vector<Record>>(count)),
      present_(static_cast<std::size_t>(count), true) {}

bool CaptureDevices::present(int id) const {
    return id >= 0 && id < count() && present_[static_cast<std::size_t>(id)];
}

void CaptureDevices::setPresent(int id, bool present) {
    present_.at(static_cast<std::size_t>(id)) = present;
}

bool CaptureDevices::lookEverywhere() {
    ++looks_;
    const bool more = later_ > 0;
    later_ = 0;
    return more;
}

void CaptureDevices::announce() {
    if (changed_)
        std::thread(changed_).join();
}

std::string CaptureDevices::name(int id) const {
    return id >= 0 && id < count() ? "Capture " + std::to_string(id) : std::string();
}

std::unique_ptr<seq::MidiSink> CaptureDevices::open(int id, int& error) {
    if (id < 0 || id >= count()) {
        error = seq::kErrOutputDeviceId;
        return nullptr;
    }
    if (!present(id)) {
        error = seq::kErrCannotOpenDevice;
        return nullptr;
    }
    error = seq::kOk;
    Record& r = (*records_)[static_cast<std::size_t>(id)];
    r.opens.fetch_add(1);
    return std::make_unique<CountingSink>(records_, r.noteOns);
}

int CaptureDevices::noteOns(int id) const {
    return (*records_)[static_cast<std::size_t>(id)].noteOns.load();
}

int CaptureDevices::opens(int id) const {
    return (*records_)[static_cast<std::size_t>(id)].opens.load();
}

} // namespace orbelo::app::test
