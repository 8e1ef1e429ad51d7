#include "orbelo/outputs/JackMidiSink.h"

#include "orbelo/base/MonotonicTime.h"
#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/sequencer/Errors.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <ctime>

namespace orbelo::out {

Nanos monotonicToRawOffset() {
    // Read RAW between two MONOTONIC readings and take the middle: good to well under 1 us.
    const Nanos a = base::clockNs(CLOCK_MONOTONIC);
    const Nanos raw = base::clockNs(CLOCK_MONOTONIC_RAW);
    const Nanos b = base::clockNs(CLOCK_MONOTONIC);
    return raw - (a + (b - a) / 2);
}

struct JackMidiSink::Jack {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::string destination;
    std::array<std::uint8_t, EventQueue::kMaxMessage> scratch{};
};

int JackMidiSink::frameOffset(Nanos dueRawNs, Nanos cycleStartNs, Nanos cycleEndNs, int frames,
                              int floor) {
    const Nanos span = cycleEndNs - cycleStartNs;
    if (span <= 0 || frames <= 0) {
        return floor;
    }
    const Nanos into = dueRawNs - cycleStartNs;
    if (into >= span) {
        return frames;
    }
    int offset = 0;
    if (into > 0) {
        // Round to the nearest frame.
        offset = static_cast<int>((into * frames + span / 2) / span);
        offset = std::min(offset, frames - 1);
    }
    return std::max(offset, floor);
}

std::unique_ptr<JackMidiSink> JackMidiSink::open(const Options& options, int& error) {
    prepareAudioLibraries();
    error = seq::kErrCannotOpenDevice;
    std::unique_ptr<JackMidiSink> sink(new JackMidiSink);
    sink->jack_ = std::make_unique<Jack>();
    Jack& j = *sink->jack_;
    jack_status_t status{};
    j.client = jack_client_open(options.clientName.c_str(), JackNoStartServer, &status);
    if (!j.client) {
        return nullptr;
    }
    j.port = jack_port_register(j.client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!j.port) {
        return nullptr;
    }
    jack_set_process_callback(j.client, &JackMidiSink::processThunk, sink.get());
    jack_on_shutdown(j.client, &JackMidiSink::shutdownThunk, sink.get());
    if (jack_activate(j.client) != 0) {
        return nullptr;
    }
    if (!options.destination.empty()) {
        if (jack_connect(j.client, jack_port_name(j.port), options.destination.c_str()) != 0) {
            return nullptr;
        }
        j.destination = options.destination;
    }
    error = seq::kOk;
    return sink;
}

JackMidiSink::~JackMidiSink() {
    if (jack_ && jack_->client) {
        // The last messages (the silence of a stop or of a change of output) go out in the
        // next periods: the port stays until they have, or a note hangs on the device. A
        // server that stopped calling us is not waited for long.
        const Nanos limit = base::clockNs(CLOCK_MONOTONIC) + lookahead() + 200'000'000;
        while (!queue_.drained() && failure_.load() == seq::kOk &&
               base::clockNs(CLOCK_MONOTONIC) < limit) {
            const timespec pause{0, 1'000'000};
            nanosleep(&pause, nullptr);
        }
        jack_deactivate(jack_->client);
        jack_client_close(jack_->client);
    }
}

std::string JackMidiSink::portName() const {
    return jack_port_name(jack_->port);
}
int JackMidiSink::sampleRate() const {
    return static_cast<int>(jack_get_sample_rate(jack_->client));
}

Nanos JackMidiSink::lookahead() const {
    // The messages of a period must be queued when its process call runs: one period, plus
    // room for the engine thread's wake-up jitter on a busy machine.
    const double period = static_cast<double>(jack_get_buffer_size(jack_->client)) * 1e9 /
                          jack_get_sample_rate(jack_->client);
    return static_cast<Nanos>(period) + 10'000'000;
}

void JackMidiSink::send(std::span<const std::uint8_t> bytes, Nanos due) {
    if (bytes.empty()) {
        return;
    }
    EventQueue::Header h;
    h.due = due;
    queue_.push(h, bytes);
}

void JackMidiSink::discardPending() {
    queue_.discardQueued();
}

int JackMidiSink::processThunk(std::uint32_t frames, void* self) {
    return static_cast<JackMidiSink*>(self)->process(frames);
}

void JackMidiSink::shutdownThunk(void* self) {
    static_cast<JackMidiSink*>(self)->failure_.store(seq::kErrHardware);
}

int JackMidiSink::process(std::uint32_t frames) {
    Jack& j = *jack_;
    void* buffer = jack_port_get_buffer(j.port, frames);
    jack_midi_clear_buffer(buffer);

    if (!j.destination.empty()) {
        // The port we play into went away (an unplugged device, a client that quit).
        const bool now = jack_port_connected(j.port) > 0;
        if (connected_ && !now) {
            failure_.store(seq::kErrHardware, std::memory_order_relaxed);
        }
        connected_ = now;
    }

    jack_nframes_t cycleFrames = 0;
    jack_time_t cycleUsecs = 0;
    jack_time_t nextUsecs = 0;
    float periodUsecs = 0;
    if (jack_get_cycle_times(j.client, &cycleFrames, &cycleUsecs, &nextUsecs, &periodUsecs) != 0) {
        return 0;
    }
    const Nanos start = static_cast<Nanos>(cycleUsecs) * 1000;
    const Nanos end = static_cast<Nanos>(nextUsecs) * 1000;
    const Nanos toRaw = monotonicToRawOffset();

    int floor = 0;
    EventQueue::Header h;
    while (queue_.peek(h)) {
        const int offset = frameOffset(h.due + toRaw, start, end, static_cast<int>(frames), floor);
        if (offset >= static_cast<int>(frames)) {
            break;
        }
        const std::size_t n = queue_.pop(j.scratch.data());
        const std::uint8_t* data = j.scratch.data();
        std::size_t size = n;
        if (data[0] == 0xF7) { // an escape: the bytes after F7 go out as they are
            ++data;
            --size;
        }
        if (size == 0) {
            continue;
        }
        if (jack_midi_event_write(buffer, static_cast<jack_nframes_t>(offset), data, size) != 0) {
            break; // the period's buffer is full: drop this one rather than delay the rest
        }
        floor = offset;
    }
    return 0;
}

} // namespace orbelo::out
