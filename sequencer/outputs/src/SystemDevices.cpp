#include "orbelo/outputs/SystemDevices.h"

#include "SynthCore.h"
#include "orbelo/base/MonotonicTime.h"
#include "orbelo/base/Utf8.h"
#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/outputs/JackMidiSink.h"
#include "orbelo/outputs/PortVolume.h"
#include "orbelo/outputs/RtMidiSink.h"
#include "orbelo/sequencer/Errors.h"

#include <jack/jack.h>

#include <algorithm>
#include <filesystem>

namespace orbelo::out {

std::vector<std::string> listJackMidiPorts() {
    prepareAudioLibraries();
    std::vector<std::string> names;
    jack_status_t status{};
    jack_client_t* client = jack_client_open("orbelo-list", JackNoStartServer, &status);
    if (!client) {
        return names;
    }
    if (const char** ports =
            jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
        for (const char** p = ports; *p; ++p) {
            names.emplace_back(*p);
        }
        jack_free(ports);
    }
    jack_client_close(client);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string synthName(const SynthOptions& options) {
    const std::string path = options.soundFont.empty() ? defaultSoundFont() : options.soundFont;
    return std::string(
        base::cutUtf8("Synth: " + std::filesystem::path(path).stem().string(), kMaxProductName));
}

// Hands out the shared synthesizer. The last handle to close silences what its piece left
// sounding; while another handle is open, that one's player owns the queue and does it.
class SharedSynth final : public seq::MidiSink {
public:
    explicit SharedSynth(std::shared_ptr<SynthShare> share) : share_(std::move(share)) {
        share_->handles.fetch_add(1);
    }
    ~SharedSynth() override {
        if (share_->handles.fetch_sub(1) != 1) {
            return;
        }
        SynthSink& synth = *share_->sink;
        const Nanos now = base::monotonicNs();
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
            const std::uint8_t pedal[] = {cc, 64, 0};
            const std::uint8_t notes[] = {cc, 123, 0};
            synth.send(pedal, now);
            synth.send(notes, now);
        }
    }
    Nanos lookahead() const override { return share_->sink->lookahead(); }
    void send(std::span<const std::uint8_t> bytes, Nanos due) override {
        share_->sink->send(bytes, due);
    }
    void discardPending() override { share_->sink->discardPending(); }
    void songChanged() override { share_->sink->songChanged(); }
    int failure() const override { return share_->sink->failure(); }

private:
    std::shared_ptr<SynthShare> share_;
};

} // namespace

std::unique_ptr<SystemDevices> SystemDevices::create(const DeviceOptions& options) {
    std::unique_ptr<SystemDevices> list(new SystemDevices);
    list->synthOptions_ = options.synth;
    list->devices_.push_back({Kind::Synth, "", synthName(options.synth)});
    if (options.alsaPorts) {
        for (const std::string& port : listRtMidiPorts(PortApi::Alsa)) {
            list->devices_.push_back(
                {Kind::AlsaPort, port, std::string(base::cutUtf8(port, kMaxProductName))});
        }
    }
    if (options.jackPorts) {
        for (const std::string& port : listJackMidiPorts()) {
            list->devices_.push_back(
                {Kind::JackPort, port, std::string(base::cutUtf8(port, kMaxProductName))});
        }
    }
    if (!options.mapperPort.empty()) {
        for (std::size_t i = 1; i < list->devices_.size(); ++i) {
            const Device& d = list->devices_[i];
            if (d.port == options.mapperPort || d.name == options.mapperPort) {
                list->mapper_ = static_cast<int>(i);
                break;
            }
        }
    }
    return list;
}

SystemDevices::~SystemDevices() = default;

int SystemDevices::count() const {
    return static_cast<int>(devices_.size());
}

std::string SystemDevices::name(int id) const {
    if (id < 0 || id >= count()) {
        return "";
    }
    return devices_[static_cast<std::size_t>(id)].name;
}

std::string SystemDevices::lastMessage() const {
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

void SystemDevices::setSynthOptions(const SynthOptions& options) {
    std::lock_guard lock(mutex_);
    synthOptions_ = options;
    synth_.reset();
}

void SystemDevices::setSynthGain(double gain) {
    std::lock_guard lock(mutex_);
    synthOptions_.gain = std::clamp(gain, 0.0, kMaxGain);
    if (synth_) {
        synth_->sink->setGain(*synthOptions_.gain);
    }
}

void SystemDevices::setPortVolume(double factor) {
    portVolume_->store(static_cast<float>(std::clamp(factor, 0.0, 1.0)));
}

std::unique_ptr<seq::MidiSink> SystemDevices::open(int id, int& error) {
    std::lock_guard lock(mutex_);
    lastMessage_.clear();
    if (id < 0 || id >= count()) {
        error = seq::kErrOutputDeviceId;
        lastMessage_ = "no device " + std::to_string(id);
        return nullptr;
    }
    const Device& d = devices_[static_cast<std::size_t>(id)];
    switch (d.kind) {
    case Kind::Synth: {
        // A synthesizer whose server went away is opened afresh.
        if (!synth_ || synth_->sink->failure()) {
            synth_.reset();
            SynthError why;
            auto synth = SynthSink::open(synthOptions_, why);
            if (!synth) {
                error = why.code;
                lastMessage_ = why.message;
                return nullptr;
            }
            synth_ = std::make_shared<SynthShare>();
            synth_->sink = std::move(synth);
        }
        error = seq::kOk;
        return std::make_unique<SharedSynth>(synth_);
    }
    case Kind::AlsaPort: {
        auto sink = RtMidiSink::open(PortApi::Alsa, d.port, error);
        if (!sink) {
            lastMessage_ = "MIDI port " + d.port + " cannot be opened";
            return nullptr;
        }
        return std::make_unique<PortVolumeSink>(std::move(sink), portVolume_);
    }
    case Kind::JackPort: {
        JackMidiSink::Options o;
        o.destination = d.port;
        auto sink = JackMidiSink::open(o, error);
        if (!sink) {
            lastMessage_ = "JACK MIDI port " + d.port + " cannot be opened";
            return nullptr;
        }
        return std::make_unique<PortVolumeSink>(std::move(sink), portVolume_);
    }
    }
    error = seq::kErrCannotOpenDevice;
    return nullptr;
}

} // namespace orbelo::out
