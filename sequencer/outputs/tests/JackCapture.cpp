/*
 * Records every MIDI event arriving on one JACK input port. process, on JACK's thread, copies each
 * event of the period into the buffer sized when the object is built, with its absolute frame and
 * an estimated time, and publishes the count with a release store. events() copies the published
 * prefix after an acquire load, and a separate callback counts xruns.
 */
#include "JackCapture.h"

#include <jack/midiport.h>

#include <algorithm>

namespace orbelo::out::test {

// The xrun callback is set before activation and only once the port exists. If activation fails,
// port_ is cleared and ok() is false.
JackCapture::JackCapture(const std::string& name) : client_(name) {
    port_ = client_.addPort("midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    if (port_)
        jack_set_xrun_callback(client_.get(), &JackCapture::xrun, this);
    if (!port_ || !client_.activate(&JackCapture::process, this)) {
        port_ = nullptr;
    }
}

JackCapture::~JackCapture() {
    close();
}

void JackCapture::close() {
    client_.close();
}

// Runs on JACK's side and is read through xruns().
int JackCapture::xrun(void* self) {
    static_cast<JackCapture*>(self)->xruns_.fetch_add(1);
    return 0;
}

int JackCapture::process(jack_nframes_t frames, void* data) {
    auto* self = static_cast<JackCapture*>(data);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_nframes_t start = 0;
    jack_time_t startUsecs = 0;
    jack_time_t nextUsecs = 0;
    float periodUsecs = 0;
    jack_get_cycle_times(self->client_.get(), &start, &startUsecs, &nextUsecs, &periodUsecs);
    // This is the period's length spread over its frames: for example, 1000 us for 48 frames gives
    // about 20833 ns per frame, and an event at offset 12 lands 250000 ns after the period starts.
    const double nsPerFrame =
        (static_cast<double>(nextUsecs) - static_cast<double>(startUsecs)) * 1000.0 / frames;
    const std::uint32_t n = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < n; ++i) {
        jack_midi_event_t ev;
        // An event that cannot be read is skipped and takes no slot.
        if (jack_midi_event_get(&ev, buffer, i) != 0) {
            continue;
        }
        const std::size_t at = self->count_.load(std::memory_order_relaxed);
        // Once the buffer is full, the rest of this period is dropped, and every later period
        // returns here as well.
        if (at >= self->events_.size()) {
            return 0;
        }
        Event& e = self->events_[at];
        e.frame = static_cast<std::int64_t>(start) + ev.time;
        e.timeNs = static_cast<std::int64_t>(startUsecs) * 1000 +
                   static_cast<std::int64_t>(ev.time * nsPerFrame);
        // Only the first three bytes are kept, so a longer message such as SysEx is cut short. The
        // copy never goes past the 3-byte array.
        e.size = static_cast<std::uint32_t>(std::min<std::size_t>(ev.size, 3));
        std::copy_n(ev.buffer, e.size, e.bytes.begin());
        self->count_.store(at + 1, std::memory_order_release);
    }
    return 0;
}

std::vector<JackCapture::Event> JackCapture::events() const {
    const std::size_t n = count_.load(std::memory_order_acquire);
    return {events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(n)};
}

} // namespace orbelo::out::test
