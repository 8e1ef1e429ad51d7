#include "orbelo/testsupport/SoundServices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orbelo::testsupport {

namespace {

std::vector<std::string> parecArguments(const std::string& file) {
    const char* sink = std::getenv("ORBELO_NULL_SINK");
    return {"parec",
            "-d",
            std::string(sink ? sink : "orbelo_null") + ".monitor",
            "--raw",
            "--format=s16le",
            "--rate=" + std::to_string(SinkRecorder::kRate),
            "--channels=2",
            "--latency-msec=20",
            file};
}

} // namespace

bool pulseRuns() {
    return std::getenv("PULSE_SERVER") && run({"pactl", "info"}, {kDiscard, kInherit}) == 0;
}

SinkRecorder::SinkRecorder(std::string file)
    : file_(std::move(file)), parec_(parecArguments(file_)) {}

std::int64_t SinkRecorder::bytes() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

std::vector<std::int16_t> SinkRecorder::samples(std::int64_t from, std::int64_t to) const {
    from &= ~std::int64_t{3}; // a whole frame
    const std::int64_t end = to < 0 ? bytes() : std::min(to, bytes());
    std::vector<std::int16_t> samples(
        static_cast<std::size_t>(std::max<std::int64_t>(0, end - from) / 2));
    std::ifstream in(file_, std::ios::binary);
    in.seekg(from);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
    samples.resize(static_cast<std::size_t>(in.gcount() / 2));
    return samples;
}

int SinkRecorder::peak(std::int64_t from, std::int64_t to) const {
    int p = 0;
    for (std::int16_t s : samples(from, to))
        p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

} // namespace orbelo::testsupport
