#pragma once
// The program's output devices: device 0 is the built-in synthesizer, then every MIDI output
// port found when the list is made (ALSA sequencer ports, then JACK MIDI ports), each in a
// stable order and named by its port. While someone watches the list, it follows the ports
// as they come and go (ALSA sequencer announcements, JACK port registrations): a new port is
// added at the end, one that goes away stays as absent under its number.

#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Devices.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orbelo::out {

// Longest product name, in bytes (the device record holds 32 with the terminating NUL).
inline constexpr std::size_t kMaxProductName = 31;

class SynthShare;

struct DeviceOptions {
    SynthOptions synth;
    // Port name (as name() shows it, or the full port name) "Mapper" stands for; empty or
    // not found: the built-in synthesizer.
    std::string mapperPort;
    bool alsaPorts = true;
    bool jackPorts = true;
    // Device 0 opened on a thread of its own: open() hands out its sink at once, the SoundFont
    // loads and the stream starts beside the caller, and the sink's prepare() (the player's
    // first play) waits for them. Off: open() returns once the synthesizer sounds.
    bool openSynthInBackground = false;
    // JACK ports looked for only once someone looks at the list (lookEverywhere()), and
    // followed by the watching thread from then on: a JACK client costs the caller tens of
    // milliseconds, and maps the JACK server's shared memory (about 100 MB) into this process
    // for as long as it lives. Still listed at once, and followed, when the Mapper port is not
    // found without them.
    bool jackPortsLater = false;
};

class SystemDevices final : public seq::DeviceList {
public:
    enum class Kind { Synth, AlsaPort, JackPort };
    struct Device {
        Kind kind;
        std::string port; // full port name (empty for the synthesizer)
        std::string name; // product name, at most kMaxProductName bytes
        bool present = true;
    };
    // The most devices a list holds; ports that come after that are not added.
    static constexpr std::size_t kMaxDevices = 256;

    // Looks for ports now; without any, the list holds the synthesizer alone.
    static std::unique_ptr<SystemDevices> create(const DeviceOptions& options);
    ~SystemDevices() override;

    int count() const override;
    std::string name(int id) const override;
    int mapperDevice() const override;
    bool present(int id) const override;
    // Starts a thread that listens to the system's announcements of ports and refreshes the
    // list on each; `changed` runs on it after every change. An empty function stops it.
    void watch(std::function<void()> changed) override;
    // JACK ports left for later are looked for now, and followed from now on.
    bool lookEverywhere() override;
    // Looks for ports again now (what the watching thread does); true when the list changed.
    bool refresh();
    // Device 0 shares one synthesizer among the sinks it hands out, so its audio stream and
    // SoundFont stay loaded across songs (the player opens the device anew for each piece).
    std::unique_ptr<seq::MidiSink> open(int id, int& error) override;
    seq::DeviceTrouble trouble(int id) const override;

    // The devices as they are now.
    std::vector<Device> devices() const;
    // Why the last open() failed, for the user ("SoundFont /x.sf2 cannot be loaded").
    std::string lastMessage() const;
    // Takes effect on the next open of device 0: the loaded synthesizer is let go (its
    // sinks keep it until they close).
    void setSynthOptions(const SynthOptions& options);
    // Another SoundFont for the synthesizer, the other options kept; device 0's name follows.
    // Takes effect on the next open of device 0.
    void setSoundFont(const std::string& path);
    // The built-in synthesizer's gain (0 to kMaxGain) at once, on the loaded synthesizer
    // too (its stream stays open), and for every later open.
    void setSynthGain(double gain);
    // The MIDI ports' volume: their channel volumes scaled by `factor` (0 to 1), at once on
    // the open port and on every later one.
    void setPortVolume(double factor);

private:
    class Watcher;
    SystemDevices() = default;
    // `jack`: a client of the JACK server to ask; null: a client made for the question.
    bool refreshWith(void* jack, bool withJack = true);
    int findMapperLocked() const;

    DeviceOptions options_;
    std::unique_ptr<Watcher> watcher_;
    std::vector<Device> devices_;
    int mapper_ = 0;
    mutable std::mutex mutex_;
    // Whether JACK ports are listed and followed (not yet, with jackPortsLater).
    std::atomic<bool> jackFollowed_{false};
    SynthOptions synthOptions_;
    std::shared_ptr<SynthShare> synth_;
    std::shared_ptr<std::atomic<float>> portVolume_ = std::make_shared<std::atomic<float>>(1.0f);
    std::string lastMessage_;
    // The device whose last open failed, and why.
    std::pair<int, seq::DeviceTrouble> lastTrouble_{-1, {}};
};

// Full names of the JACK MIDI input ports other clients offer (our destinations), sorted.
// Empty without a JACK server; never starts one.
std::vector<std::string> listJackMidiPorts();

} // namespace orbelo::out
