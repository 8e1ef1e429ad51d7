/*
 * Spawns the sound services the tests use as child processes. parec records the null sink's
 * monitor into a raw file, which samples() and peak() read back while it grows. The own PulseAudio
 * and JACK servers are spawned with their output discarded, then probed with a client (pactl info,
 * jack_lsp) until it answers or 20 s pass. kill() always resets server_, so start() may follow it
 * any number of times; the Pulse socket's folder is made once, in the constructor.
 */
#include "orbelo/testsupport/SoundServices.h"

#include "orbelo/testsupport/Poll.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orbelo::testsupport {

namespace {

// Stereo s16le makes each frame four bytes, which samples() relies on when it aligns offsets.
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
    // Zero when the file cannot be measured, as before parec has created it.
    return ec ? 0 : static_cast<std::int64_t>(size);
}

std::vector<std::int16_t> SinkRecorder::samples(std::int64_t from, std::int64_t to) const {
    // Clearing the low two bits rounds down to a multiple of four: 1030 becomes 1028.
    from &= ~std::int64_t{3}; // a whole frame
    const std::int64_t end = to < 0 ? bytes() : std::min(to, bytes());
    std::vector<std::int16_t> samples(
        static_cast<std::size_t>(std::max<std::int64_t>(0, end - from) / 2));
    std::ifstream in(file_, std::ios::binary);
    in.seekg(from);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
    // Trimmed to what the read actually returned, so a short read leaves no zero-filled tail.
    samples.resize(static_cast<std::size_t>(in.gcount() / 2));
    return samples;
}

int SinkRecorder::peak(std::int64_t from, std::int64_t to) const {
    int p = 0;
    for (std::int16_t s : samples(from, to))
        p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

OwnPulseServer::OwnPulseServer() {
    char name[] = "/tmp/orbelo-pulse.XXXXXX";
    if (::mkdtemp(name)) {
        folder_ = name;
        // The system daemon drops to its own user, which must be able to make the socket.
        std::error_code ec;
        std::filesystem::permissions(folder_, std::filesystem::perms::all, ec);
    }
}

OwnPulseServer::~OwnPulseServer() {
    kill();
    std::error_code ec;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ec);
}

bool OwnPulseServer::start() {
    // An earlier server is killed first, so a restart never leaves two servers running.
    kill();
    if (folder_.empty())
        return false;
    const char* sink = std::getenv("ORBELO_NULL_SINK");
    server_ = std::make_unique<Child>(
        std::vector<std::string>{
            "pulseaudio", "--system", "-n", "--daemonize=no", "--exit-idle-time=-1",
            "--disallow-exit", "--disallow-module-loading", "--use-pid-file=no",
            "--log-target=stderr",
            std::string("--load=module-null-sink sink_name=") + (sink ? sink : "orbelo_null") +
                " rate=48000",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder_ +
                "/pulse.sock"},
        SpawnOptions{kDiscard, kDiscard});
    if (!server_->started())
        return false;
    // env passes this server's address to each probe, whatever PULSE_SERVER the test itself has
    // set.
    return waitFor(
        [&] {
            return run({"env", "PULSE_SERVER=" + address(), "pactl", "info"},
                       {kDiscard, kDiscard}) == 0;
        },
        std::chrono::seconds(20));
}

void OwnPulseServer::kill() {
    if (server_)
        server_->stop(SIGKILL);
    server_.reset();
}

bool OwnJackServer::start() {
    kill();
    server_ = std::make_unique<Child>(std::vector<std::string>{"env", "JACK_NO_START_SERVER=1",
                                                               "jackd", "-n", name_, "-d", "dummy",
                                                               "-r", "48000", "-p", "256"},
                                      SpawnOptions{kDiscard, kDiscard});
    if (!server_->started())
        return false;
    return waitFor(
        [&] {
            // JACK_NO_START_SERVER keeps jack_lsp from starting a server of its own, so success
            // means the named server answers.
            return run({"env", "JACK_NO_START_SERVER=1", "JACK_DEFAULT_SERVER=" + name_,
                        "jack_lsp"},
                       {kDiscard, kDiscard}) == 0;
        },
        std::chrono::seconds(20));
}

void OwnJackServer::kill() {
    // Asked to end, as a desktop stops it: killed outright, it would leave its shared memory
    // (a hundred megabytes) behind.
    if (server_)
        server_->stop(SIGTERM);
    server_.reset();
}

} // namespace orbelo::testsupport
