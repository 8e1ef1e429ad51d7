/*
 * Plays the synthesizer through a PulseAudio server, using a private main loop that runs on the
 * audio thread. open connects the context and a float stereo playback stream, waiting for each to
 * be ready, then starts run(). run sleeps in the loop until the server can take a whole period,
 * renders it, interleaves it and writes it. The destructor stops and joins that thread before
 * freeing stream, context and loop. dropQueued acts only on the audio thread, through the
 * thread-local tRendering.
 */
#include "PulseStream.h"

#include "orbelo/outputs/AudioLibraries.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace orbelo::out {

namespace {

// Runs the loop until `done` says the connection or the stream is ready (true) or failed
// (false), at most five seconds: a server that took the socket but never answers is a
// server that is not there.
template <typename State> bool waitReady(pa_mainloop* loop, State state) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        // The state lambda answers 1 for ready, 0 for still connecting and -1 for failed; each
        // pass polls at most 100 ms, so the deadline is checked at least that often.
        if (const int s = state(); s != 0) {
            return s > 0;
        }
        if (pa_mainloop_prepare(loop, 100'000) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0) {
            return false;
        }
    }
    return false;
}

// Set by run() on the audio thread, so dropQueued() called from any other thread finds null and
// does nothing.
thread_local PulseStream* tRendering = nullptr;

void setProperty(pa_proplist* list, const char* key, const std::string& value) {
    // An empty value leaves the key unset rather than set to an empty string.
    if (!value.empty()) {
        pa_proplist_sets(list, key, value.c_str());
    }
}

} // namespace

std::unique_ptr<PulseStream> PulseStream::open(const SynthOptions& options, int sampleRate,
                                               int periodFrames, int realtimePriority,
                                               fluid_audio_func_t render, void (*gone)(void*),
                                               void* data) {
    std::unique_ptr<PulseStream> out(new PulseStream);
    // The callbacks are stored before the audio thread starts, and that thread reads them without
    // locking.
    out->render_ = render;
    out->gone_ = gone;
    out->data_ = data;
    out->periodFrames_ = periodFrames;
    out->loop_ = pa_mainloop_new();
    if (!out->loop_) {
        // Every early return destroys the partly built stream; with no thread started, the
        // destructor only frees what exists.
        return nullptr;
    }
    pa_proplist* client = pa_proplist_new();
    setProperty(client, PA_PROP_APPLICATION_NAME, options.applicationName);
    setProperty(client, PA_PROP_APPLICATION_ICON_NAME, options.iconName);
    out->context_ = pa_context_new_with_proplist(pa_mainloop_get_api(out->loop_),
                                                 options.applicationName.c_str(), client);
    pa_proplist_free(client);
    if (!out->context_) {
        return nullptr;
    }
    pa_context* context = out->context_;
    const bool connected = pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0 &&
                           waitReady(out->loop_, [context] {
                               const pa_context_state_t s = pa_context_get_state(context);
                               return s == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(s) ? 0 : -1;
                           });
    if (!connected) {
        audioLibraryMessage("PulseAudio",
                            std::string("no stream: ") + pa_strerror(pa_context_errno(context)));
        return nullptr;
    }

    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    sampleFormat.channels = 2;
    sampleFormat.rate = static_cast<std::uint32_t>(sampleRate);
    pa_proplist* props = pa_proplist_new();
    setProperty(props, PA_PROP_MEDIA_NAME, options.streamName);
    setProperty(props, PA_PROP_MEDIA_ROLE, options.mediaRole);
    out->stream_ = pa_stream_new_with_proplist(context, options.streamName.c_str(), &sampleFormat,
                                               nullptr, props);
    pa_proplist_free(props);
    if (!out->stream_) {
        return nullptr;
    }
    // Two periods in the server, asked for one period at a time: one wake-up a period, and
    // what is rendered sounds within two periods. The server may grow them (adjust latency)
    // where it cannot keep up with that little.
    const auto periodBytes = static_cast<std::uint32_t>(periodFrames * 2 * sizeof(float));
    // Example: 256 frames give 2048 bytes per period and a target of 4096 bytes; -1 leaves
    // maxlength, prebuf and fragsize to the server.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = 2 * periodBytes;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = periodBytes;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa_stream* stream = out->stream_;
    const bool ready = pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY,
                                                  nullptr, nullptr) >= 0 &&
                       waitReady(out->loop_, [stream] {
                           const pa_stream_state_t s = pa_stream_get_state(stream);
                           return s == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(s) ? 0 : -1;
                       });
    if (!ready) {
        audioLibraryMessage("PulseAudio",
                            std::string("no stream: ") + pa_strerror(pa_context_errno(context)));
        return nullptr;
    }
    try {
        // The thread keeps a raw pointer to the stream; the destructor joins it before freeing
        // anything it uses.
        out->thread_ =
            std::thread([self = out.get(), realtimePriority] { self->run(realtimePriority); });
    } catch (const std::system_error&) {
        return nullptr; // the destructor frees the stream
    }
    return out;
}

PulseStream::~PulseStream() {
    // Cleared first so that run() leaves its loop and, finding it false, does not call gone.
    running_.store(false, std::memory_order_relaxed);
    if (thread_.joinable()) {
        // Wakes a loop blocked in pa_mainloop_iterate, so the thread sees running_ and can be
        // joined.
        pa_mainloop_wakeup(loop_);
        thread_.join();
    }
    if (stream_) {
        // Torn down in reverse order of creation: stream, then context, then loop.
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) {
        pa_mainloop_free(loop_);
    }
}

void PulseStream::dropQueued() {
    if (tRendering) {
        tRendering->dropQueued_ = true;
    }
}

void PulseStream::run(int realtimePriority) {
    tRendering = this;
    if (realtimePriority > 0) {
        sched_param param{};
        param.sched_priority = realtimePriority;
        // The result is not checked: without the right to SCHED_FIFO, the thread keeps its normal
        // scheduling.
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }
    pthread_setname_np(pthread_self(), "orbelo-audio");
    const auto frames = static_cast<std::size_t>(periodFrames_);
    const std::size_t bytes = 2 * frames * sizeof(float);
    // The callback renders separate channels; both holds them interleaved, as the stream's stereo
    // format expects.
    std::vector<float> left(frames), right(frames), both(2 * frames);
    float* outputs[2] = {left.data(), right.data()};
    while (running_.load(std::memory_order_relaxed)) {
        // A server that went away ends the thread, and the synthesizer hears of it.
        if (pa_context_get_state(context_) != PA_CONTEXT_READY ||
            pa_stream_get_state(stream_) != PA_STREAM_READY) {
            break;
        }
        const std::size_t room = pa_stream_writable_size(stream_);
        // (size_t)-1 is the library's error return, and it ends the thread like a lost server.
        if (room == static_cast<std::size_t>(-1)) {
            break;
        }
        if (room < bytes) {
            // Sleeps until the server asks for more (or the destructor wakes it).
            if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) {
                break;
            }
            continue;
        }
        render_(data_, periodFrames_, 0, nullptr, 2, outputs);
        for (std::size_t i = 0; i < frames; ++i) {
            both[2 * i] = left[i];
            both[2 * i + 1] = right[i];
        }
        // The flag is read after render_, so a dropQueued() made during this render flushes what
        // the server holds before this period is written.
        if (dropQueued_) {
            dropQueued_ = false;
            if (pa_operation* o = pa_stream_flush(stream_, nullptr, nullptr)) {
                pa_operation_unref(o);
            }
        }
        // With no free callback the library copies the data, so both can be refilled on the next
        // pass.
        if (pa_stream_write(stream_, both.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            break;
        }
    }
    // Not asked to end: the server went away, or dropped the stream.
    if (running_.load(std::memory_order_relaxed) && gone_) {
        gone_(data_);
    }
}

} // namespace orbelo::out
