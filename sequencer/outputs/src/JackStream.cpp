/*
 * Joins a running JACK server as a client with two terminal audio outputs, and renders each period
 * straight into their buffers through the caller's callback. A second callback reports the
 * server's shutdown. open only registers the ports; start stores the callbacks, activates the
 * client and connects the outputs to the first two physical playback ports.
 */
#include "JackStream.h"

#include "orbelo/outputs/AudioLibraries.h"

#include <string>

namespace orbelo::out {

std::unique_ptr<JackStream> JackStream::open(const SynthOptions& options) {
    prepareAudioLibraries();
    std::unique_ptr<JackStream> out(new JackStream);
    jack_status_t status{};
    out->client_ = jack_client_open(options.jackClientName.c_str(), JackNoStartServer, &status);
    if (!out->client_) {
        return nullptr;
    }
    static const char* const kNames[2] = {"left", "right"};
    for (int i = 0; i < 2; ++i) {
        out->ports_[i] = jack_port_register(out->client_, kNames[i], JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsOutput | JackPortIsTerminal, 0);
        if (!out->ports_[i]) {
            // Returning drops the half-built stream; its destructor closes the client, which is
            // not yet active.
            return nullptr;
        }
    }
    return out;
}

JackStream::~JackStream() {
    if (!client_) {
        return;
    }
    if (active_) {
        jack_deactivate(client_);
    }
    jack_client_close(client_);
}

int JackStream::sampleRate() const {
    return static_cast<int>(jack_get_sample_rate(client_));
}

bool JackStream::start(fluid_audio_func_t render, void (*gone)(void*), void* data) {
    // Stored before the process callback is set and the client activated, since process and
    // shutdown read them from the JACK library's threads.
    render_ = render;
    gone_ = gone;
    data_ = data;
    if (jack_set_process_callback(client_, &JackStream::process, this) != 0) {
        return false;
    }
    jack_on_info_shutdown(client_, &JackStream::shutdown, this);
    if (jack_activate(client_) != 0) {
        return false;
    }
    active_ = true;
    // To the system's playback, as any player on a JACK desktop is heard.
    if (const char** playback = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsInput)) {
        // Connects left and right to the first two playback ports found; a failed connection is
        // only reported, and the stream still runs.
        for (int i = 0; i < 2 && playback[i]; ++i) {
            if (jack_connect(client_, jack_port_name(ports_[i]), playback[i]) != 0) {
                audioLibraryMessage("jack", std::string("cannot connect to ") + playback[i]);
            }
        }
        jack_free(playback);
    }
    return true;
}

int JackStream::process(jack_nframes_t frames, void* self) {
    auto* s = static_cast<JackStream*>(self);
    float* out[2] = {static_cast<float*>(jack_port_get_buffer(s->ports_[0], frames)),
                     static_cast<float*>(jack_port_get_buffer(s->ports_[1], frames))};
    s->render_(s->data_, static_cast<int>(frames), 0, nullptr, 2, out);
    return 0;
}

void JackStream::shutdown(jack_status_t status, const char* reason, void* self) {
    (void)status;
    (void)reason;
    auto* s = static_cast<JackStream*>(self);
    if (s->gone_) {
        s->gone_(s->data_);
    }
}

} // namespace orbelo::out
