#pragma once
// A JACK client with two audio inputs that keeps the peak level of every period with the
// period's first frame, standing in for a recorder on the JACK graph.

#include "JackClient.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orbelo::out::test {

class JackAudioCapture {
public:
    struct Period {
        std::int64_t frame = 0;
        std::int64_t timeNs = 0; // JACK's time (CLOCK_MONOTONIC_RAW) of that frame
        float peak = 0;
    };

    explicit JackAudioCapture(const std::string& name);
    ~JackAudioCapture();
    bool ok() const { return ports_[0] != nullptr; }
    // Connects every audio output port of `client` to our inputs, in order.
    bool connectFrom(const std::string& client);
    std::vector<Period> periods() const;
    int sampleRate() const { return static_cast<int>(jack_get_sample_rate(client_.get())); }

private:
    static int process(jack_nframes_t frames, void* self);
    JackClient client_;
    jack_port_t* ports_[2] = {nullptr, nullptr};
    std::vector<Period> periods_ = std::vector<Period>(1 << 16);
    std::atomic<std::size_t> count_{0};
};

} // namespace orbelo::out::test
