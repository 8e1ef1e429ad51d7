/*
 * Records the peak level of every JACK period on two audio inputs. process runs on JACK's thread
 * and writes one Period per cycle into a buffer sized when the object is built, then publishes the
 * new count with a release store. periods() loads the count with acquire and copies that prefix,
 * so it can be read while capture continues. Once the 65536 slots are full, later periods are not
 * recorded.
 */
#include "JackAudioCapture.h"

#include <cmath>

namespace orbelo::out::test {

// If either port cannot be added, ports_ stays null and ok() is false. If activation fails, both
// ports are cleared again.
JackAudioCapture::JackAudioCapture(const std::string& name) : client_(name) {
    jack_port_t* left = client_.addPort("in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    jack_port_t* right = client_.addPort("in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    if (!left || !right) {
        return;
    }
    ports_[0] = left;
    ports_[1] = right;
    if (!client_.activate(&JackAudioCapture::process, this)) {
        ports_[0] = ports_[1] = nullptr;
    }
}

JackAudioCapture::~JackAudioCapture() {
    client_.close();
}

bool JackAudioCapture::connectFrom(const std::string& client) {
    // Lists the audio output ports whose names start with "client:"; the result can be null when
    // nothing is found.
    const char** ports = jack_get_ports(client_.get(), (client + ":").c_str(),
                                        JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (!ports) {
        return false;
    }
    bool ok = true;
    for (int i = 0; i < 2 && ports[i]; ++i) {
        // The first two ports go to in_1 and in_2 in order. jack_connect comes before && ok so
        // every connection is still tried after one fails.
        ok = jack_connect(client_.get(), ports[i], jack_port_name(ports_[i])) == 0 && ok;
    }
    const bool any = ports[0] != nullptr;
    // The list from jack_get_ports is freed here on every path after the null check.
    jack_free(ports);
    return ok && any;
}

int JackAudioCapture::process(jack_nframes_t frames, void* data) {
    auto* self = static_cast<JackAudioCapture*>(data);
    jack_nframes_t start = 0;
    jack_time_t usecs = 0, next = 0;
    float period = 0;
    // start is the frame counter at the period's first frame and usecs is its time in
    // microseconds; the time is stored below as nanoseconds.
    jack_get_cycle_times(self->client_.get(), &start, &usecs, &next, &period);
    float peak = 0;
    for (jack_port_t* port : self->ports_) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            peak = std::max(peak, std::fabs(in[i]));
        }
    }
    // Only process writes count_, so a relaxed load is enough here; the release store publishes
    // the Period written before it.
    const std::size_t at = self->count_.load(std::memory_order_relaxed);
    if (at < self->periods_.size()) {
        self->periods_[at] = {static_cast<std::int64_t>(start),
                              static_cast<std::int64_t>(usecs) * 1000, peak};
        self->count_.store(at + 1, std::memory_order_release);
    }
    return 0;
}

std::vector<JackAudioCapture::Period> JackAudioCapture::periods() const {
    const std::size_t n = count_.load(std::memory_order_acquire);
    return {periods_.begin(), periods_.begin() + static_cast<std::ptrdiff_t>(n)};
}

} // namespace orbelo::out::test
