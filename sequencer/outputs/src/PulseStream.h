#pragma once
// The real-time synthesizer's stream to a PulseAudio server (PipeWire answers as one too).
//
// FluidSynth's own PulseAudio driver names every stream "FluidSynth output" of the
// application "FluidSynth", so the desktop's mixer would show that instead of the program.
// This one also runs the server connection on the audio thread itself: the thread sleeps in
// poll() until the server asks for a period, renders it and writes it, so a period costs one
// wake-up of one thread.

#include "orbelo/outputs/Synth.h"

#include <fluidsynth.h>

#include <atomic>
#include <memory>
#include <thread>

struct pa_mainloop;
struct pa_context;
struct pa_stream;

namespace orbelo::out {

class PulseStream {
public:
    // Connects and starts the audio thread, which calls `render` (as FluidSynth's drivers do:
    // two output channels, no effects channels) for `periodFrames` frames at a time. The
    // server holds at most two periods: what is rendered is heard within two periods. Null
    // when no server takes the stream. `realtimePriority` > 0 asks for SCHED_FIFO at that
    // priority for the audio thread; without the right to it, it runs normally. When the
    // server goes away or drops the stream, the audio thread calls `gone` once and ends.
    static std::unique_ptr<PulseStream> open(const SynthOptions& options, int sampleRate,
                                             int periodFrames, int realtimePriority,
                                             fluid_audio_func_t render, void (*gone)(void*),
                                             void* data);
    // Ends the audio thread (after its current period), then the stream.
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // From within the render callback of a stream: the server drops what it still holds of
    // earlier periods before the one being rendered is written (a stop is heard at once, not
    // after them). Elsewhere it does nothing.
    static void dropQueued();

private:
    PulseStream() = default;
    void run(int realtimePriority);

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    fluid_audio_func_t render_ = nullptr;
    void (*gone_)(void*) = nullptr;
    void* data_ = nullptr;
    int periodFrames_ = 0;
    bool dropQueued_ = false; // audio thread only
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace orbelo::out
