#pragma once
// A JACK client with one MIDI input port that records every event with its absolute frame,
// standing in for a synthesizer on the other end of a JACK MIDI cable.

#include "JackClient.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orbelo::out::test {

class JackCapture {
public:
    struct Event {
        std::int64_t frame = 0; // absolute frame (JACK's frame counter)
        // JACK's time (CLOCK_MONOTONIC_RAW, ns) of that frame, by the server's estimate of
        // the period it came in.
        std::int64_t timeNs = 0;
        std::array<std::uint8_t, 3> bytes{};
        std::uint32_t size = 0;
    };

    explicit JackCapture(const std::string& name);
    ~JackCapture();
    bool ok() const { return port_ != nullptr; }
    std::string portName() const { return jack_port_name(port_); }
    // Another client's port is connected to ours.
    bool connected() const { return port_ && jack_port_connected(port_) > 0; }
    jack_client_t* client() const { return client_.get(); }
    // Events recorded so far (safe while recording).
    std::vector<Event> events() const;
    void close();
    // Cycles the server reported as missed (a busy machine): events may be lost in them.
    int xruns() const { return xruns_.load(); }

private:
    static int process(jack_nframes_t frames, void* self);
    static int xrun(void* self);
    JackClient client_;
    jack_port_t* port_ = nullptr;
    std::vector<Event> events_ = std::vector<Event>(1 << 16);
    std::atomic<std::size_t> count_{0};
    std::atomic<int> xruns_{0};
};

} // namespace orbelo::out::test
