/*
 * Stands in for a device list in tests. Each device has a Record of atomic counters and switches,
 * and each open hands back a CountingSink that shares ownership of all the records, so counts
 * survive every reopen and the list itself. The test's setters change a Record, and sinks read it
 * through atomics; only trouble() reads `why`. Devices held back by listLater stay outside
 * count(), and so unnamed and unopenable, until lookEverywhere runs.
 */
#include "CaptureDevices.h"

#include "orbelo/sequencer/Errors.h"

#include <thread>

namespace orbelo::app::test {

struct CaptureDevices::Record {
    std::atomic<int> noteOns{0};
    std::atomic<int> opens{0};
    std::atomic<int> notReady{0};
    std::atomic<seq::Nanos> stalledAt{0};
    std::atomic<int> failure{0};
    std::atomic<int> failedOpens{0}; // the outputs opened before the failure fail
    seq::DeviceTrouble why;          // set and read on the test's thread
};

namespace {

// Counts note-ons into the device's record; never allocates on send. Its readiness, stall
// and failure are the device's as the test sets them.
template <typename Record> class CountingSink final : public seq::MidiSink {
public:
    // notReady is copied once here, so setNotReady reaches only sinks opened afterwards; serial is
    // this open's number on the device, starting at 0.
    CountingSink(std::shared_ptr<void> keep, Record& record, int serial)
        : keep_(std::move(keep)), record_(record), notReady_(record.notReady.load()),
          serial_(serial) {}
    void send(std::span<const std::uint8_t> bytes, seq::Nanos) override {
        // A note-on is three bytes with status 0x9n and a nonzero velocity: 0x91 60 100 counts,
        // while 0x90 60 0, a note-off by convention, does not.
        if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0)
            record_.noteOns.fetch_add(1, std::memory_order_relaxed);
    }
    int prepare() override { return notReady_; }
    int failure() const override {
        if (notReady_)
            return notReady_;
        // setFailed stores the open count at that moment: with 2 opens then, serials 0 and 1 fail
        // and a third open (serial 2) works.
        return serial_ < record_.failedOpens.load() ? record_.failure.load() : 0;
    }
    seq::Nanos stalledAt() const override { return record_.stalledAt.load(); }

private:
    // Holds the shared records so `record_` stays valid even after the CaptureDevices is
    // destroyed.
    std::shared_ptr<void> keep_;
    Record& record_;
    const int notReady_;
    const int serial_;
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
    // Reports whether held-back devices were added; from here on count() includes them.
    const bool more = later_ > 0;
    later_ = 0;
    return more;
}

void CaptureDevices::announce() {
    // Joining keeps the call blocking, so the watcher has finished when announce returns.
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
    const int serial = r.opens.fetch_add(1);
    return std::make_unique<CountingSink<Record>>(records_, r, serial);
}

void CaptureDevices::setNotReady(int id, int code, seq::DeviceTrouble why) {
    Record& r = records_->at(static_cast<std::size_t>(id));
    r.notReady = code;
    r.why = std::move(why);
}

void CaptureDevices::setStalled(int id, seq::Nanos at) {
    records_->at(static_cast<std::size_t>(id)).stalledAt = at;
}

void CaptureDevices::setFailed(int id, int code, seq::DeviceTrouble why) {
    Record& r = records_->at(static_cast<std::size_t>(id));
    r.failure = code;
    r.failedOpens = r.opens.load();
    r.why = std::move(why);
}

seq::DeviceTrouble CaptureDevices::trouble(int id) const {
    if (id < 0 || id >= count_)
        return {};
    const Record& r = (*records_)[static_cast<std::size_t>(id)];
    // A failed device reports its trouble only while no output was opened since setFailed; this
    // check uses count_, so held-back devices answer too.
    return r.notReady || (r.failure && r.failedOpens == r.opens) ? r.why : seq::DeviceTrouble{};
}

int CaptureDevices::noteOns(int id) const {
    return (*records_)[static_cast<std::size_t>(id)].noteOns.load();
}

int CaptureDevices::opens(int id) const {
    return (*records_)[static_cast<std::size_t>(id)].opens.load();
}

} // namespace orbelo::app::test
