/*
 * Opens MIDI output through RtMidi on ALSA or JACK and sends raw bytes to one named port.
 * `makeOut` is the shared gate: it yields an output only when the backend is compiled in, its
 * device exists (for ALSA) and RtMidi really started it. `listRtMidiPorts` uses it to read port
 * names, and `RtMidiSink::open` uses it to find and open one port. From then on, library errors go
 * to a callback that stores a failure code in the sink's atomic, and `send` stops sending once it
 * is set.
 */
#include "orbelo/outputs/RtMidiSink.h"

#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/sequencer/Errors.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <unistd.h>

namespace orbelo::out {

namespace {

// Every value other than Alsa maps to JACK.
RtMidi::Api toRtMidi(PortApi api) {
    return api == PortApi::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

bool compiledIn(RtMidi::Api api) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// RtMidi reports through exceptions unless given a callback; the callback keeps its
// failures on our side of the boundary.
void quietErrors(RtMidiError::Type, const std::string& text, void*) {
    audioLibraryMessage("rtmidi", text);
}

// Each way of failing returns null: the backend is not compiled in, ALSA has no sequencer device,
// RtMidi fell back to another API, or construction threw.
std::unique_ptr<RtMidiOut> makeOut(PortApi api) {
    prepareAudioLibraries();
    if (!compiledIn(toRtMidi(api))) {
        return nullptr;
    }
    // Without the sequencer device RtMidi's ALSA backend can only fail (noisily).
    if (api == PortApi::Alsa && ::access("/dev/snd/seq", F_OK) != 0) {
        return nullptr;
    }
    try {
        auto out = std::make_unique<RtMidiOut>(toRtMidi(api), "orbelo");
        // RtMidi falls back to a dummy API when the one asked for cannot start.
        if (out->getCurrentApi() != toRtMidi(api)) {
            return nullptr;
        }
        out->setErrorCallback(&quietErrors, nullptr);
        return out;
    } catch (const std::exception&) {
        return nullptr; // no ALSA sequencer (/dev/snd/seq) or no JACK server
    }
}

} // namespace

// Returns an empty list when no output can be made, and also when any query throws, since
// `names.clear()` drops a partial list.
std::vector<std::string> listRtMidiPorts(PortApi api) {
    std::vector<std::string> names;
    auto out = makeOut(api);
    if (!out) {
        return names;
    }
    try {
        const unsigned n = out->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            names.push_back(out->getPortName(i));
        }
    } catch (const std::exception&) {
        names.clear();
    }
    return names;
}

struct RtMidiSink::Port {
    std::unique_ptr<RtMidiOut> out;
};

// Warnings are only logged; any other error stores kErrHardware into the atomic passed as `data`
// (the sink's `failure_`), after which `send` drops every message.
static void sinkError(RtMidiError::Type type, const std::string& text, void* data) {
    audioLibraryMessage("rtmidi", text);
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
        return;
    }
    static_cast<std::atomic<int>*>(data)->store(seq::kErrHardware, std::memory_order_relaxed);
}

std::unique_ptr<RtMidiSink> RtMidiSink::open(PortApi api, const std::string& portName, int& error) {
    // Preset to the failure code so that each early return reports it; it becomes kOk only once
    // the port is stored.
    error = seq::kErrCannotOpenDevice;
    auto out = makeOut(api);
    if (!out) {
        return nullptr;
    }
    std::unique_ptr<RtMidiSink> sink(new RtMidiSink);
    try {
        const unsigned n = out->getPortCount();
        unsigned found = n;
        // `found` stays `n` until a match, so the first port whose name is exactly equal wins, and
        // the loop stops there.
        for (unsigned i = 0; i < n && found == n; ++i) {
            if (out->getPortName(i) == portName) {
                found = i;
            }
        }
        if (found == n) {
            return nullptr;
        }
        out->openPort(found, "orbelo");
        if (!out->isPortOpen()) {
            return nullptr;
        }
        // The callback keeps a pointer to `sink->failure_`; this holds because the sink owns `out`
        // through `port_` and closes it in its destructor.
        out->setErrorCallback(&sinkError, &sink->failure_);
    } catch (const std::exception&) {
        return nullptr;
    }
    sink->port_ = std::make_unique<Port>();
    sink->port_->out = std::move(out);
    error = seq::kOk;
    return sink;
}

// Exceptions from closing are swallowed so that destruction never throws.
RtMidiSink::~RtMidiSink() {
    if (port_ && port_->out) {
        try {
            port_->out->closePort();
        } catch (const std::exception&) {
        }
    }
}

// The timestamp is ignored: bytes go out at once, and empty spans or any recorded failure send
// nothing.
void RtMidiSink::send(std::span<const std::uint8_t> bytes, seq::Nanos) {
    if (bytes.empty() || failure()) {
        return;
    }
    try {
        port_->out->sendMessage(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        failure_.store(seq::kErrHardware, std::memory_order_relaxed);
    }
}

} // namespace orbelo::out
