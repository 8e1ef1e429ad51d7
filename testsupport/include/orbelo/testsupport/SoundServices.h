#pragma once
// The PulseAudio server of scripts/services and its null sink, as the tests meet them: whether
// the server answers, and the sink recorded as a listener would hear it.

#include "orbelo/testsupport/Process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbelo::testsupport {

// PULSE_SERVER is set and `pactl info` answers.
bool pulseRuns();

// parec on the null sink's monitor (ORBELO_NULL_SINK, default orbelo_null) into a raw file:
// 16-bit little-endian stereo at kRate frames a second.
class SinkRecorder {
public:
    static constexpr int kRate = 48000;

    explicit SinkRecorder(std::string file);
    ~SinkRecorder() { end(); }
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    bool started() const { return parec_.started(); }
    // Bytes recorded so far.
    std::int64_t bytes() const;
    // Stops the recording (SIGINT, as parec expects).
    void end() { parec_.stop(SIGINT); }
    // The samples between two byte offsets (`to` < 0: to the end of the recording),
    // interleaved.
    std::vector<std::int16_t> samples(std::int64_t from = 0, std::int64_t to = -1) const;
    // The loudest sample between two byte offsets (`to` < 0: to the end of the recording).
    int peak(std::int64_t from, std::int64_t to = -1) const;

private:
    std::string file_;
    Child parec_;
};

// A sound server of the test's own, started as scripts/services starts its servers, that the
// test ends and starts again as a desktop's sound server goes away and comes back: PulseAudio
// with a null sink (named as ORBELO_NULL_SINK says, default orbelo_null) on a socket in a
// folder of its own under /tmp (the server's user must reach it), or JACK on its dummy driver
// under `name`. Clients find it through the environment (PULSE_SERVER=address(),
// JACK_DEFAULT_SERVER=name()), which the test sets.
class OwnPulseServer {
public:
    OwnPulseServer();
    // Ends the server and removes its folder.
    ~OwnPulseServer();
    OwnPulseServer(const OwnPulseServer&) = delete;
    OwnPulseServer& operator=(const OwnPulseServer&) = delete;

    // Starts it and waits until it answers (at most 20 s); false when it does not.
    bool start();
    // Ends it at once, as a crash does (SIGKILL), and reaps it.
    void kill();
    std::string address() const { return "unix:" + folder_ + "/pulse.sock"; }

private:
    std::string folder_;
    std::unique_ptr<Child> server_;
};

class OwnJackServer {
public:
    explicit OwnJackServer(std::string name) : name_(std::move(name)) {}
    ~OwnJackServer() { kill(); }
    OwnJackServer(const OwnJackServer&) = delete;
    OwnJackServer& operator=(const OwnJackServer&) = delete;

    bool start();
    // Ends it (SIGTERM) and reaps it.
    void kill();
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<Child> server_;
};

} // namespace orbelo::testsupport
