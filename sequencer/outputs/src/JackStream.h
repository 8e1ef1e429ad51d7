#pragma once
// The real-time synthesizer's stream to a JACK server: a client with two audio outputs whose
// process callback renders each period, connected to the system's playback ports.
//
// FluidSynth's own JACK driver does not tell the synthesizer when the server goes away (it
// only logs it); this one does, at once, so the synthesizer can hold the music and ask for
// the server again.

#include "orbelo/outputs/Synth.h"

#include <fluidsynth.h>
#include <jack/jack.h>

#include <memory>

namespace orbelo::out {

class JackStream {
public:
    // Joins the server as `options.jackClientName` (never starting one). Null when no
    // server answers. Nothing is rendered before start().
    static std::unique_ptr<JackStream> open(const SynthOptions& options);
    // Closes the client (after its current period).
    ~JackStream();
    JackStream(const JackStream&) = delete;
    JackStream& operator=(const JackStream&) = delete;

    // The server's frames per second: the synthesizer must render at it.
    int sampleRate() const;
    // Starts calling `render` (as FluidSynth's drivers do: two output channels, no effects
    // channels) for every period of the server, and connects the outputs to the system's
    // playback ports. When the server goes away or drops the client, `gone` runs once, on a
    // thread of the JACK library's. False when the client could not be started.
    bool start(fluid_audio_func_t render, void (*gone)(void*), void* data);

private:
    JackStream() = default;
    static int process(jack_nframes_t frames, void* self);
    static void shutdown(jack_status_t status, const char* reason, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* ports_[2] = {nullptr, nullptr};
    fluid_audio_func_t render_ = nullptr;
    void (*gone_)(void*) = nullptr;
    void* data_ = nullptr;
    bool active_ = false;
};

} // namespace orbelo::out
