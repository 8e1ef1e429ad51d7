/*
 * Keeps the list of output devices: entry 0 is the FluidSynth synthesizer, and ALSA sequencer
 * ports and JACK MIDI input ports follow in the order they were first seen. A port that goes away
 * stays in the list, marked not present, so every id keeps naming the same device. open() turns an
 * id into a MidiSink: the synthesizer is shared through one SynthShare that each SharedSynth
 * handle points at, and ports are wrapped in PortVolumeSink with one shared volume. A Watcher
 * thread, started by watch(), waits for port announcements, lets bursts settle, then calls
 * refreshWith() and the change callback; mutex_ guards the list.
 */
#include "orbelo/outputs/SystemDevices.h"

#include "SynthCore.h"
#include "orbelo/base/MonotonicTime.h"
#include "orbelo/base/Utf8.h"
#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/outputs/JackMidiSink.h"
#include "orbelo/outputs/PortVolume.h"
#include "orbelo/outputs/RtMidiSink.h"
#include "orbelo/sequencer/Errors.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orbelo::out {

namespace {

// Every MIDI input port in the JACK graph, seen through the given client. They are sorted, so new
// ports are appended to the device list in name order. A null result from jack_get_ports gives an
// empty list.
std::vector<std::string> jackInputs(jack_client_t* client) {
    std::vector<std::string> names;
    if (const char** ports =
            jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
        for (const char** p = ports; *p; ++p) {
            names.emplace_back(*p);
        }
        jack_free(ports);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Uses a short-lived client that never starts a server: with no JACK server running, the list is
// empty rather than a server being launched.
std::vector<std::string> listJackMidiPorts() {
    prepareAudioLibraries();
    jack_status_t status{};
    jack_client_t* client = jack_client_open("orbelo-list", JackNoStartServer, &status);
    if (!client) {
        return {};
    }
    std::vector<std::string> names = jackInputs(client);
    jack_client_close(client);
    return names;
}

namespace {

// The display name of device 0 is the SoundFont's file stem, e.g.
// "/usr/share/sounds/sf2/TimGM6mb.sf2" gives "Synth: TimGM6mb", cut on a UTF-8 boundary to
// kMaxProductName.
std::string synthName(const SynthOptions& options) {
    const std::string path = options.soundFont.empty() ? defaultSoundFont() : options.soundFont;
    return std::string(
        base::cutUtf8("Synth: " + std::filesystem::path(path).stem().string(), kMaxProductName));
}

} // namespace

// The synthesizer of device 0, shared by the sinks handed out on it. It may still be opening
// on a thread of its own; until it sounds its sinks drop what they are sent (nothing plays
// before prepare() has waited for it) and a gain set meanwhile is applied once it is there.
class SynthShare {
public:
    // A synthesizer already opened on the caller's thread: there is no loader thread, and the
    // share counts as finished and sounding at once.
    explicit SynthShare(std::unique_ptr<SynthSink> opened) : sink_(std::move(opened)) {
        ready_.store(true, std::memory_order_release);
        done_ = true;
    }
    // Opens on a thread of its own. The loader takes the options by value, so later changes to
    // them do not reach it. It fills in sink_ under m_ and only then publishes ready_ with release
    // ordering, so sink(), which reads ready_ with acquire ordering, never sees true before sink_
    // is set.
    explicit SynthShare(const SynthOptions& options) {
        loader_ = std::thread([this, options] {
            SynthError why;
            auto sink = SynthSink::open(options, why);
            std::lock_guard lock(m_);
            why_ = why;
            if (sink && pendingGain_) {
                sink->setGain(*pendingGain_);
            }
            sink_ = std::move(sink);
            ready_.store(sink_ != nullptr, std::memory_order_release);
            openError_.store(sink_ ? 0 : why.code, std::memory_order_release);
            done_ = true;
        });
    }
    // Joining here keeps the loader thread from outliving the object it writes to.
    ~SynthShare() { wait(); }
    SynthShare(const SynthShare&) = delete;
    SynthShare& operator=(const SynthShare&) = delete;

    // The synthesizer once it sounds; null while it opens or when opening failed.
    SynthSink* sink() const {
        // Lock-free for the engine's and handles' calls; sink_ is not reassigned after ready_
        // becomes true, so the raw pointer stays valid while the share lives.
        return ready_.load(std::memory_order_acquire) ? sink_.get() : nullptr;
    }
    // Waits until the opening is over: 0, or the error that stopped it.
    int wait() {
        {
            // Joining happens under its own mutex and not under m_: the loader needs m_ to finish,
            // and two callers of wait() must not join the same thread at once.
            std::lock_guard join(joinMutex_);
            if (loader_.joinable()) {
                loader_.join();
            }
        }
        std::lock_guard lock(m_);
        // After the join, sink_ and why_ are final.
        return sink_ ? seq::kOk : why_.code;
    }
    // Opening failed, or the stream failed since: the next open of the device starts anew.
    bool broken() {
        std::lock_guard lock(m_);
        // Requires done_, so a share that is still opening is never counted as broken and replaced
        // under its loader.
        return done_ && (!sink_ || sink_->failure() != 0);
    }
    // The error that kept it from opening, once that is known; 0 while it opens or sounds.
    int openError() const { return openError_.load(std::memory_order_acquire); }
    // Why it does not sound: it could not open, or its stream failed since.
    SynthError why() {
        std::lock_guard lock(m_);
        // While the loader runs, nothing is known yet.
        if (!done_) {
            return {};
        }
        return sink_ ? sink_->failureReason() : why_;
    }
    void setGain(double gain) {
        // Under m_, either the loader later finds the pending gain or this call finds the sink; a
        // gain cannot fall between the two. Only the last pending gain is kept.
        std::lock_guard lock(m_);
        if (sink_) {
            sink_->setGain(gain);
        } else {
            pendingGain_ = gain;
        }
    }

    // How many SharedSynth handles are alive on this share.
    std::atomic<int> handles{0};

private:
    std::mutex m_;
    std::mutex joinMutex_;
    std::unique_ptr<SynthSink> sink_;
    std::atomic<bool> ready_{false};
    std::atomic<int> openError_{0};
    bool done_ = false;
    SynthError why_;
    std::optional<double> pendingGain_;
    std::thread loader_;
};

namespace {

// Hands out the shared synthesizer. The last handle to close silences what its piece left
// sounding; while another handle is open, that one's player owns the queue and does it.
class SharedSynth final : public seq::MidiSink {
public:
    explicit SharedSynth(std::shared_ptr<SynthShare> share) : share_(std::move(share)) {
        share_->handles.fetch_add(1);
    }
    ~SharedSynth() override {
        // fetch_sub returns the count before the decrement, so 1 means this handle was the last
        // one.
        if (share_->handles.fetch_sub(1) != 1) {
            return;
        }
        SynthSink* synth = share_->sink();
        if (!synth) {
            return; // never sounded
        }
        // For each of the 16 channels: Sustain pedal (CC 64) off, then All Notes Off (CC 123),
        // both due now. The pedal goes first, so notes it held are not kept ringing.
        const Nanos now = base::monotonicNs();
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
            const std::uint8_t pedal[] = {cc, 64, 0};
            const std::uint8_t notes[] = {cc, 123, 0};
            synth->send(pedal, now);
            synth->send(notes, now);
        }
    }
    // No lookahead while the synthesizer is not yet sounding, since its sends are dropped then.
    Nanos lookahead() const override {
        const SynthSink* synth = share_->sink();
        return synth ? synth->lookahead() : 0;
    }
    void send(std::span<const std::uint8_t> bytes, Nanos due) override {
        if (SynthSink* synth = share_->sink()) {
            synth->send(bytes, due);
        }
    }
    void discardPending() override {
        if (SynthSink* synth = share_->sink()) {
            synth->discardPending();
        }
    }
    void songChanged() override {
        if (SynthSink* synth = share_->sink()) {
            synth->songChanged();
        }
    }
    // Blocks until the background opening is over and returns kOk or the error that stopped it.
    int prepare() override { return share_->wait(); }
    int failure() const override {
        const SynthSink* synth = share_->sink();
        // While the share is opening, openError() is still 0, so the handle reports no failure
        // until the opening has failed.
        return synth ? synth->failure() : share_->openError();
    }
    Nanos stalledAt() const override {
        const SynthSink* synth = share_->sink();
        return synth ? synth->stalledAt() : 0;
    }

private:
    std::shared_ptr<SynthShare> share_;
};

} // namespace

// Listens for ports that come and go: an ALSA sequencer client subscribed to the system's
// announcements, and a JACK client with a port registration callback. Both only mark the list
// as stale; the thread looks at the ports itself once the announcements have been quiet for a
// moment (a client often makes several ports at once). The ports this process makes itself
// (the outputs it opens to play) are no reason to look.
class SystemDevices::Watcher {
public:
    // If the eventfd cannot be made, no thread starts and nothing is watched.
    Watcher(SystemDevices& list, std::function<void()> changed)
        : list_(list), changed_(std::move(changed)) {
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ >= 0) {
            thread_ = std::thread([this] { run(); });
        }
    }
    // quit_ is set before the poke, so the woken loop sees it and leaves. The thread is joined
    // before the ALSA and JACK handles it uses are closed.
    ~Watcher() {
        quit_.store(true);
        poke();
        if (thread_.joinable()) {
            thread_.join();
        }
        closeJack();
        if (seq_) {
            snd_seq_close(seq_);
        }
        if (wake_ >= 0) {
            ::close(wake_);
        }
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Adds one to the eventfd counter, which wakes poll(). It is called from JACK's callback
    // threads and from other threads; a failed write is ignored.
    void poke() {
        const std::uint64_t one = 1;
        if (wake_ >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
        }
    }

private:
    // A burst counts as over after 50 ms without an announcement.
    static constexpr int kQuietMs = 50;        // after the last announcement of a burst
    static constexpr int kLongestWaitMs = 500; // announcements that never stop
    static constexpr int kJackRetryMs = 5000;  // a JACK server that is not there (yet)

    // Runs on a JACK thread: it only wakes the watching thread, whether a port came or went.
    static void portRegistered(jack_port_id_t, int, void* self) {
        static_cast<Watcher*>(self)->poke();
    }
    // The client is not closed here; the run loop closes it on its own thread and marks the list
    // stale.
    static void jackShutdown(void* self) {
        auto* w = static_cast<Watcher*>(self);
        w->jackGone_.store(true);
        w->poke();
    }

    // A non-blocking input-only client, with a port that is not exported and is subscribed to the
    // system announcement port. On any failure seq_ stays null and ALSA changes are not watched.
    void openAlsa() {
        if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
            seq_ = nullptr;
            return;
        }
        snd_seq_set_client_name(seq_, "orbelo-watch");
        const int port = snd_seq_create_simple_port(
            seq_, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
            SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0 || snd_seq_connect_from(seq_, port, SND_SEQ_CLIENT_SYSTEM,
                                             SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) {
            snd_seq_close(seq_);
            seq_ = nullptr;
        }
    }

    // jackGone_ is cleared before the shutdown callback is registered, so an earlier shutdown does
    // not close the new client. A failed activation closes the client, and it is tried again after
    // kJackRetryMs.
    void openJack() {
        jack_status_t status{};
        jack_ = jack_client_open("orbelo-watch", JackNoStartServer, &status);
        if (!jack_) {
            return;
        }
        jackGone_.store(false);
        jack_set_port_registration_callback(jack_, &Watcher::portRegistered, this);
        jack_on_shutdown(jack_, &Watcher::jackShutdown, this);
        if (jack_activate(jack_) != 0) {
            closeJack();
        }
    }

    void closeJack() {
        if (jack_) {
            jack_client_close(jack_);
            jack_ = nullptr;
        }
    }

    // A port of this process: ours, or of a client this process made.
    bool ours(int client, bool starts) {
        // A client that was once matched to this process's pid is remembered. Only a starting port
        // leads to a lookup by pid, since a client whose port exits may already be gone.
        if (client == snd_seq_client_id(seq_) || ownClients_.count(client)) {
            return true;
        }
        if (!starts) {
            return false;
        }
        snd_seq_client_info_t* info = nullptr;
        snd_seq_client_info_alloca(&info);
        if (snd_seq_get_any_client_info(seq_, client, info) < 0 ||
            snd_seq_client_info_get_pid(info) != ::getpid()) {
            return false;
        }
        ownClients_.insert(client);
        return true;
    }

    // True when a port came, went or changed.
    bool readAlsa() {
        // Drains every pending event without blocking. -ENOSPC means the input queue overflowed
        // and announcements were lost, so the list must be looked at anyway.
        bool any = false;
        for (;;) {
            snd_seq_event_t* ev = nullptr;
            const int r = snd_seq_event_input(seq_, &ev);
            if (r == -ENOSPC) {
                any = true; // announcements were lost
                continue;
            }
            if (r < 0 || !ev) {
                return any;
            }
            switch (ev->type) {
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE:
                if (!ours(ev->data.addr.client, ev->type == SND_SEQ_EVENT_PORT_START)) {
                    any = true;
                }
                break;
            case SND_SEQ_EVENT_CLIENT_EXIT:
                // Forgets the client so a later client with the same id is judged afresh.
                ownClients_.erase(ev->data.addr.client);
                break;
            default:
                break;
            }
        }
    }

    void run() {
        prepareAudioLibraries();
        if (list_.options_.alsaPorts) {
            openAlsa();
        }
        using Clock = std::chrono::steady_clock;
        // The JACK client is made when JACK ports are first followed, then again a while after
        // the server went or was not there.
        std::optional<Clock::time_point> jackTried;
        // Ports may have come or gone since the list was made.
        bool stale = true;
        auto staleSince = Clock::now();
        while (!quit_.load()) {
            // Slot 0 is the eventfd; up to 15 ALSA descriptors follow it.
            pollfd fds[16];
            nfds_t n = 0;
            fds[n++] = {wake_, POLLIN, 0};
            if (seq_) {
                const int c = snd_seq_poll_descriptors(seq_, fds + 1, 15, POLLIN);
                n += static_cast<nfds_t>(std::max(c, 0));
            }
            const bool wantJack = list_.jackFollowed_.load();
            // When stale, wait out the quiet period. When JACK is wanted but has no client, wait 0
            // ms on the first try and then kJackRetryMs; otherwise wait until woken.
            int timeout = -1;
            if (stale) {
                timeout = kQuietMs;
            } else if (wantJack && !jack_) {
                timeout = jackTried ? kJackRetryMs : 0;
            }
            const int r = ::poll(fds, n, timeout);
            if (quit_.load()) {
                break;
            }
            bool announced = false;
            if (r > 0) {
                if (fds[0].revents & POLLIN) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] const ssize_t got = ::read(wake_, &count, sizeof count);
                    announced = true;
                }
                if (seq_ && readAlsa()) {
                    announced = true;
                }
            }
            const auto now = Clock::now();
            // staleSince marks the first announcement of a burst, not the latest.
            if (announced && !stale) {
                stale = true;
                staleSince = now;
            }
            const bool waitedLong = now - staleSince > std::chrono::milliseconds(kLongestWaitMs);
            // Something arrived within the quiet period, so the burst goes on. For example, with
            // announcements every 30 ms the refresh waits until 500 ms after the first one and
            // then happens anyway.
            if (r > 0 && !waitedLong) {
                continue; // the rest of a burst
            }
            if (jackGone_.load()) {
                closeJack();
                jackGone_.store(false);
                stale = true;
            }
            if (wantJack && !jack_ &&
                (!jackTried || now - *jackTried > std::chrono::milliseconds(kJackRetryMs))) {
                jackTried = now;
                openJack();
                // A newly made JACK client forces a refresh, which picks up the ports the server
                // already has.
                stale = stale || jack_ != nullptr;
            }
            if (stale) {
                stale = false;
                // The watcher's own JACK client lists the ports instead of a temporary one.
                // changed_ runs on this thread, not on the one that called watch().
                if (list_.refreshWith(jack_, wantJack)) {
                    changed_();
                }
            }
        }
    }

    SystemDevices& list_;
    std::function<void()> changed_;
    int wake_ = -1;
    std::atomic<bool> quit_{false};
    std::atomic<bool> jackGone_{false};
    snd_seq_t* seq_ = nullptr;
    jack_client_t* jack_ = nullptr;
    std::set<int> ownClients_;
    std::thread thread_;
};

// Device 0 is always the synthesizer, with an empty port. With jackPortsLater, the first listing
// leaves JACK out until lookEverywhere() is called.
std::unique_ptr<SystemDevices> SystemDevices::create(const DeviceOptions& options) {
    std::unique_ptr<SystemDevices> list(new SystemDevices);
    list->options_ = options;
    list->synthOptions_ = options.synth;
    list->devices_.push_back({Kind::Synth, "", synthName(options.synth)});
    const bool later = options.jackPortsLater && options.jackPorts;
    list->jackFollowed_.store(options.jackPorts && !later);
    list->refreshWith(nullptr, !later);
    // A Mapper port named in the options but not found among the first listing's ports gets one
    // more listing. JACK is followed from then on only if that listing found the Mapper.
    if (later && !options.mapperPort.empty() && list->mapper_ == 0) {
        // The Mapper port may be a JACK port: if it is, it is followed as it plays.
        list->refreshWith(nullptr);
        list->jackFollowed_.store(list->mapper_ != 0);
    }
    return list;
}

bool SystemDevices::lookEverywhere() {
    // exchange makes this happen at most once. It returns false when JACK ports are disabled or
    // already followed.
    if (!options_.jackPorts || jackFollowed_.exchange(true)) {
        return false;
    }
    const bool changed = refreshWith(nullptr);
    if (watcher_) {
        watcher_->poke(); // it makes its own JACK client now
    }
    return changed;
}

SystemDevices::~SystemDevices() {
    // The watching thread first: it reads and changes the list.
    watcher_.reset();
}

// The old watcher is stopped and joined before a new one starts; an empty callback just stops
// watching.
void SystemDevices::watch(std::function<void()> changed) {
    watcher_.reset();
    if (changed) {
        watcher_ = std::make_unique<Watcher>(*this, std::move(changed));
    }
}

bool SystemDevices::refresh() {
    return refreshWith(nullptr);
}

// The ports are listed before mutex_ is taken, since that can be slow. Devices are never removed:
// a port that is missing has present set false, and one that returns gets its old id back. Returns
// true when presence, the device set or the Mapper index changed.
bool SystemDevices::refreshWith(void* jack, bool withJack) {
    std::vector<std::string> alsa;
    std::vector<std::string> jackPorts;
    if (options_.alsaPorts) {
        alsa = listRtMidiPorts(PortApi::Alsa);
    }
    if (options_.jackPorts && withJack) {
        jackPorts = jack ? jackInputs(static_cast<jack_client_t*>(jack)) : listJackMidiPorts();
    }
    std::lock_guard lock(mutex_);
    bool changed = false;
    // For one kind of device, updates presence against the current list, then appends ports not
    // seen before.
    auto follow = [&](Kind kind, const std::vector<std::string>& now) {
        for (Device& d : devices_) {
            if (d.kind != kind) {
                continue;
            }
            const bool there = std::find(now.begin(), now.end(), d.port) != now.end();
            if (there != d.present) {
                d.present = there;
                changed = true;
            }
        }
        for (const std::string& port : now) {
            const bool known = std::any_of(devices_.begin(), devices_.end(), [&](const Device& d) {
                return d.kind == kind && d.port == port;
            });
            // Once the list holds kMaxDevices entries, further new ports are left out.
            if (!known && devices_.size() < kMaxDevices) {
                devices_.push_back({kind, port, std::string(base::cutUtf8(port, kMaxProductName))});
                changed = true;
            }
        }
    };
    follow(Kind::AlsaPort, alsa);
    if (withJack) {
        follow(Kind::JackPort, jackPorts);
    }
    const int mapper = findMapperLocked();
    changed = changed || mapper != mapper_;
    mapper_ = mapper;
    return changed;
}

// Caller holds mutex_. The search starts at 1 to skip the synthesizer and matches either the port
// or its display name; only present devices count, and 0 means none was found.
int SystemDevices::findMapperLocked() const {
    if (options_.mapperPort.empty()) {
        return 0;
    }
    for (std::size_t i = 1; i < devices_.size(); ++i) {
        const Device& d = devices_[i];
        if (d.present && (d.port == options_.mapperPort || d.name == options_.mapperPort)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

int SystemDevices::count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(devices_.size());
}

std::string SystemDevices::name(int id) const {
    std::lock_guard lock(mutex_);
    if (id < 0 || id >= static_cast<int>(devices_.size())) {
        return "";
    }
    return devices_[static_cast<std::size_t>(id)].name;
}

int SystemDevices::mapperDevice() const {
    std::lock_guard lock(mutex_);
    return mapper_;
}

bool SystemDevices::present(int id) const {
    std::lock_guard lock(mutex_);
    return id >= 0 && id < static_cast<int>(devices_.size()) &&
           devices_[static_cast<std::size_t>(id)].present;
}

std::vector<SystemDevices::Device> SystemDevices::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

std::string SystemDevices::lastMessage() const {
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

// Drops the share. Open handles keep the old synthesizer alive through their shared_ptr, and the
// next open() makes a new one with these options.
void SystemDevices::setSynthOptions(const SynthOptions& options) {
    std::lock_guard lock(mutex_);
    synthOptions_ = options;
    synth_.reset();
}

void SystemDevices::setSoundFont(const std::string& path) {
    std::lock_guard lock(mutex_);
    synthOptions_.soundFont = path;
    synth_.reset();
    // Device 0 is renamed, since its name follows the SoundFont.
    if (!devices_.empty() && devices_[0].kind == Kind::Synth)
        devices_[0].name = synthName(synthOptions_);
}

void SystemDevices::setSynthGain(double gain) {
    std::lock_guard lock(mutex_);
    // Kept in the options as well, so a synthesizer opened later starts at this gain.
    synthOptions_.gain = std::clamp(gain, 0.0, kMaxGain);
    if (synth_) {
        synth_->setGain(*synthOptions_.gain);
    }
}

void SystemDevices::setPortVolume(double factor) {
    // The atomic is shared with every PortVolumeSink handed out, so each open port follows this
    // store.
    portVolume_->store(static_cast<float>(std::clamp(factor, 0.0, 1.0)));
}

seq::DeviceTrouble SystemDevices::trouble(int id) const {
    std::lock_guard lock(mutex_);
    // The error from the last failed open() of this id comes first; for device 0, a synthesizer's
    // opening or stream error is reported next.
    if (id == lastTrouble_.first && lastTrouble_.second.code != 0) {
        return lastTrouble_.second;
    }
    if (id == 0 && synth_) {
        const SynthError why = synth_->why();
        return {why.code, why.message, why.tried};
    }
    return {};
}

std::unique_ptr<seq::MidiSink> SystemDevices::open(int id, int& error) {
    std::lock_guard lock(mutex_);
    // Each open() starts by clearing the previous failure, so trouble() reflects only the latest
    // attempt.
    lastMessage_.clear();
    lastTrouble_ = {-1, {}};
    auto failed = [&](int code, std::string message, std::vector<std::string> tried = {}) {
        error = code;
        lastMessage_ = message;
        lastTrouble_ = {id, {code, std::move(message), std::move(tried)}};
        return nullptr;
    };
    if (id < 0 || id >= static_cast<int>(devices_.size())) {
        return failed(seq::kErrOutputDeviceId, "no device " + std::to_string(id));
    }
    const Device& d = devices_[static_cast<std::size_t>(id)];
    if (!d.present) {
        return failed(seq::kErrCannotOpenDevice, "MIDI port " + d.port + " has gone away");
    }
    switch (d.kind) {
    case Kind::Synth: {
        // A synthesizer that could not open, or whose server went away, is opened afresh.
        if (synth_ && synth_->broken()) {
            synth_.reset();
        }
        if (!synth_ && options_.openSynthInBackground) {
            // Returns a handle at once: its sends are dropped until the synthesizer sounds, and
            // prepare() waits for it.
            synth_ = std::make_shared<SynthShare>(synthOptions_);
        } else if (!synth_) {
            SynthError why;
            auto synth = SynthSink::open(synthOptions_, why);
            if (!synth) {
                return failed(why.code, why.message, why.tried);
            }
            synth_ = std::make_shared<SynthShare>(std::move(synth));
        }
        error = seq::kOk;
        // Each open() gets its own handle on the one shared synthesizer.
        return std::make_unique<SharedSynth>(synth_);
    }
    case Kind::AlsaPort: {
        auto sink = RtMidiSink::open(PortApi::Alsa, d.port, error);
        if (!sink) {
            return failed(error, "MIDI port " + d.port + " cannot be opened");
        }
        return std::make_unique<PortVolumeSink>(std::move(sink), portVolume_);
    }
    case Kind::JackPort: {
        JackMidiSink::Options o;
        o.destination = d.port;
        auto sink = JackMidiSink::open(o, error);
        if (!sink) {
            return failed(error, "JACK MIDI port " + d.port + " cannot be opened");
        }
        return std::make_unique<PortVolumeSink>(std::move(sink), portVolume_);
    }
    }
    // Reached only for a Kind value that the switch does not list.
    error = seq::kErrCannotOpenDevice;
    return nullptr;
}

} // namespace orbelo::out
