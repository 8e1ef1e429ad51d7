#pragma once
// The PulseAudio server of scripts/services and its null sink, as the tests meet them: whether
// the server answers, and the sink recorded as a listener would hear it.

#include "orbelo/testsupport/Process.h"

#include <cstdint>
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

} // namespace orbelo::testsupport
