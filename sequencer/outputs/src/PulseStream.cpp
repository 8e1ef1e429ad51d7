#include "PulseStream.h"

#include "orbelo/outputs/AudioLibraries.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace orbelo::out {

namespace {

// A client's application.icon_name and media.role come from the environment (PULSE_PROP_KEY),
// read when it connects; the simple API has no other way to them. The environment is shared
// with every thread, so it is changed only when a value differs (in practice once a
// process), under one lock. An empty value leaves whatever is there.
void setClientProperty(const char* key, const std::string& value) {
    if (value.empty()) {
        return;
    }
    static std::mutex lock;
    std::lock_guard guard(lock);
    const std::string name = std::string("PULSE_PROP_") + key;
    const char* now = std::getenv(name.c_str());
    if (!now || value != now) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

} // namespace

std::unique_ptr<PulseStream> PulseStream::open(const SynthOptions& options, int sampleRate,
                                               int periodFrames, int realtimePriority,
                                               fluid_audio_func_t render, void* data) {
    setClientProperty("application.icon_name", options.iconName);
    setClientProperty("media.role", options.mediaRole);

    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.channels = 2;
    spec.rate = static_cast<std::uint32_t>(sampleRate);
    // One period in the server's buffer, as FluidSynth's driver asks: the server may grow it
    // (adjust latency) where it cannot keep up with that little.
    const auto periodBytes = static_cast<std::uint32_t>(periodFrames * 2 * sizeof(float));
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = periodBytes;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, options.applicationName.c_str(), PA_STREAM_PLAYBACK, nullptr,
                      options.streamName.c_str(), &spec, nullptr, &attr, &error);
    if (!stream) {
        audioLibraryMessage("PulseAudio", std::string("no stream: ") + pa_strerror(error));
        return nullptr;
    }
    std::unique_ptr<PulseStream> out(new PulseStream);
    out->stream_ = stream;
    out->render_ = render;
    out->data_ = data;
    out->periodFrames_ = periodFrames;
    try {
        out->thread_ =
            std::thread([self = out.get(), realtimePriority] { self->run(realtimePriority); });
    } catch (const std::system_error&) {
        return nullptr; // the destructor frees the stream
    }
    return out;
}

PulseStream::~PulseStream() {
    running_.store(false, std::memory_order_relaxed);
    if (thread_.joinable()) {
        thread_.join();
    }
    if (stream_) {
        pa_simple_free(stream_);
    }
}

void PulseStream::run(int realtimePriority) {
    if (realtimePriority > 0) {
        sched_param param{};
        param.sched_priority = realtimePriority;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }
    pthread_setname_np(pthread_self(), "orbelo-audio");
    const auto frames = static_cast<std::size_t>(periodFrames_);
    std::vector<float> left(frames), right(frames), both(2 * frames);
    float* outputs[2] = {left.data(), right.data()};
    while (running_.load(std::memory_order_relaxed)) {
        render_(data_, periodFrames_, 0, nullptr, 2, outputs);
        for (std::size_t i = 0; i < frames; ++i) {
            both[2 * i] = left[i];
            both[2 * i + 1] = right[i];
        }
        int error = 0;
        // Returns once the server has room for the period: this is what paces the thread. A
        // server that went away ends it; the synthesizer sees no more callbacks.
        if (pa_simple_write(stream_, both.data(), both.size() * sizeof(float), &error) < 0) {
            break;
        }
    }
}

} // namespace orbelo::out
