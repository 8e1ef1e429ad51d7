// The player engine. Every member that changes what plays first stops the playback thread,
// does its work (including the silencing and chase messages) on the caller's thread, and
// starts the thread again; so send() never runs on two threads at once, and the thread
// itself only waits for deadlines and hands over due messages under a short lock.

#include "orbelo/sequencer/Player.h"

#include "orbelo/sequencer/Errors.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <limits>
#include <system_error>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace orbelo::seq {

// Notices collected under the lock and delivered after it is released.
struct Player::Notices {
    std::array<NoticeFn, 2> fn;
    std::array<int, 2> code{};
    int n = 0;
    // The output stalled or came back: the listener to tell.
    const std::function<void()>* output = nullptr;
    void add(NoticeFn f, int c) {
        if (f && n < 2) {
            fn[n] = std::move(f);
            code[n++] = c;
        }
    }
    void outputChanged(const std::function<void()>& listener) {
        if (listener)
            output = &listener;
    }
    void deliver() {
        for (int i = 0; i < n; ++i)
            fn[i](code[i]);
        n = 0;
        if (output) {
            (*output)();
            output = nullptr;
        }
    }
};

namespace {

constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
// A fade's volume steps: 20 a second.
constexpr Nanos kFadeStep = 50 * kNanosPerMs;
// The shortest loop: a section shorter would leave the clock no time between jumps.
constexpr SongMicros kShortestLoop = 10'000;
// How often a piece held for a stalled output looks whether it plays again.
constexpr Nanos kStalledLook = 20 * kNanosPerMs;
// How often a playing piece looks at its output between its events (a long note, a rest):
// an output that stalls or fails is seen within this time.
constexpr Nanos kOutputLook = 100 * kNanosPerMs;

void sendControl(MidiSink& sink, int ch, int cc, int value, Nanos due) {
    const std::uint8_t msg[3] = {static_cast<std::uint8_t>(0xB0 | ch),
                                 static_cast<std::uint8_t>(cc), static_cast<std::uint8_t>(value)};
    sink.send(msg, due);
}

// The state of one channel at a position, for the chase.
struct ChannelState {
    struct Param {
        bool nrpn;
        std::uint8_t msb, lsb;
        int dataMsb = -1, dataLsb = -1;
    };
    std::array<int, 128> cc;
    int program = -1;
    int bendLsb = -1, bendMsb = -1;
    int pressure = -1;
    int selMsb = -1, selLsb = -1; // the parameter selected last
    bool selNrpn = false;
    std::array<Param, 16> params;
    int paramCount = 0;
    bool used = false;

    ChannelState() { cc.fill(-1); }

    Param* currentParam() {
        if (selMsb < 0 || selLsb < 0 || (selMsb == 127 && selLsb == 127))
            return nullptr;
        for (int i = 0; i < paramCount; ++i)
            if (params[i].nrpn == selNrpn && params[i].msb == selMsb && params[i].lsb == selLsb)
                return &params[i];
        if (paramCount == static_cast<int>(params.size()))
            return nullptr;
        params[paramCount] = {selNrpn, static_cast<std::uint8_t>(selMsb),
                              static_cast<std::uint8_t>(selLsb)};
        return &params[paramCount++];
    }

    void apply(const std::uint8_t* m) {
        used = true;
        switch (m[0] & 0xF0) {
        case 0xC0:
            program = m[1];
            break;
        case 0xD0:
            pressure = m[1];
            break;
        case 0xE0:
            bendLsb = m[1];
            bendMsb = m[2];
            break;
        case 0xB0: {
            const int c = m[1], v = m[2];
            if (c == 101 || c == 100) {
                (c == 101 ? selMsb : selLsb) = v;
                selNrpn = false;
            } else if (c == 99 || c == 98) {
                (c == 99 ? selMsb : selLsb) = v;
                selNrpn = true;
            } else if (c == 6 || c == 38) {
                if (Param* p = currentParam())
                    (c == 6 ? p->dataMsb : p->dataLsb) = v;
            } else if (c == 121) {
                cc.fill(-1);
                bendLsb = bendMsb = pressure = -1;
            } else if (c < 120 && c != 96 && c != 97) {
                cc[c] = v;
            }
            break;
        }
        default:
            break;
        }
    }
};

} // namespace

Player::Player(const Clock& clock, PlayerOptions options) : clock_(clock), options_(options) {
    for (auto& keys : keyOut_)
        keys.fill(kKeyUnknown);
    volume_.fill(100);
}

Player::~Player() {
    close();
}

bool Player::runs() const {
    return mode_ == PlayerMode::Playing && speed_ > 0 && song_ && sink_;
}

Nanos Player::clockAt(SongMicros time) const {
    const double t = static_cast<double>(anchorClock_) +
                     static_cast<double>(time - anchorSong_) * 1000.0 / speed_;
    if (t >= 9.0e18)
        return kNever;
    return static_cast<Nanos>(t);
}

SongMicros Player::positionAt(Nanos t) const {
    if (mode_ != PlayerMode::Playing || !song_ || stalled_)
        return held_;
    const double p =
        static_cast<double>(anchorSong_) + static_cast<double>(t - anchorClock_) / 1000.0 * speed_;
    if (p <= 0)
        return 0;
    if (p >= static_cast<double>(song_->length))
        return song_->length;
    return static_cast<SongMicros>(p);
}

void Player::stopThread() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(m_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
    quit_ = false;
}

void Player::startThread() {
    if (!options_.threaded || thread_.joinable())
        return;
    {
        std::lock_guard lock(m_);
        if (!runs())
            return;
    }
    try {
        thread_ = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        // No thread, no playback: stop where we are and say so.
        Notices notices;
        {
            std::lock_guard lock(m_);
            const Nanos now = clock_.now();
            holdLocked(now);
            silenceLocked(now);
            mode_ = PlayerMode::Stopped;
            notices.add(std::move(playNotice_), kNoticeFailure);
            playNotice_ = nullptr;
        }
        notices.deliver();
    }
}

void Player::threadMain() {
    // Wake-ups as close to the deadline as the kernel can: no timer slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    if (options_.realtimePriority > 0) {
        sched_param param{};
        param.sched_priority = options_.realtimePriority;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }
    std::unique_lock lock(m_);
    while (!quit_) {
        Notices notices;
        dispatchLocked(clock_.now(), notices);
        if (notices.n || notices.output) {
            lock.unlock();
            notices.deliver();
            lock.lock();
        }
        if (quit_ || !runs())
            break;
        Nanos deadline = clockAt(song_->length);
        if (next_ < song_->events.size())
            deadline = clockAt(song_->events[next_].time) - sink_->lookahead();
        if (loopingLocked())
            deadline = std::min(deadline, clockAt(loopEnd_));
        if (fadeStart_ > 0)
            deadline = std::min(deadline, lastFadeStep_ + kFadeStep);
        // Held for its output, the piece has no deadlines of its own: it looks at the output.
        const Nanos now = clock_.now();
        deadline = stalled_ ? now + kStalledLook : std::min(deadline, now + kOutputLook);
        clock_.waitUntil(deadline, wake_, lock);
    }
}

void Player::dispatchLocked(Nanos t, Notices& out) {
    if (!runs())
        return;
    // An output that lost its way out for a while holds the piece where it stopped playing,
    // and the piece goes on from there when it plays again.
    const Nanos lost = sink_->stalledAt();
    if (lost != 0 && !stalled_) {
        stallLocked(lost, t);
        out.outputChanged(outputListener_);
    }
    if (stalled_) {
        if (const int failure = sink_->failure()) {
            failLocked(t, failure, out);
            return;
        }
        if (lost != 0)
            return;
        resumeLocked(t);
        out.outputChanged(outputListener_);
    }
    const Song& song = *song_;
    const Nanos lookahead = sink_->lookahead();
    const Nanos horizon = t > kNever - lookahead ? kNever : t + lookahead;
    if (fadeStart_ > 0) {
        sendFadeLocked(t);
        if (fadeLevelLocked(t) <= 0) {
            // Faded out: the piece ends here as at its end.
            holdLocked(t);
            silenceLocked(t);
            mode_ = PlayerMode::Stopped;
            held_ = song.length;
            out.add(std::move(playNotice_), kNoticeSuccessful);
            playNotice_ = nullptr;
            return;
        }
    }
    while (true) {
        if (loopLocked(t))
            continue;
        if (next_ >= song.events.size())
            break;
        const SongEvent& e = song.events[next_];
        if (loopingLocked() && e.time >= loopEnd_)
            break; // the loop's end comes first
        const Nanos due = clockAt(e.time);
        if (due > horizon)
            break;
        if (e.isMessage()) {
            const auto bytes = song.data(e);
            if (e.kind == EventKind::Channel) {
                sendShapedLocked(bytes, due);
                sounded_ |= static_cast<std::uint16_t>(1u << (bytes[0] & 0x0F));
            } else {
                noteDrumsLocked(bytes);
                sink_->send(bytes, due);
            }
            handedAhead_ = true;
        }
        ++next_;
    }
    if (const int failure = sink_->failure()) {
        failLocked(t, failure, out);
        return;
    }
    if (next_ == song.events.size() && clockAt(song.length) <= t && !loopingLocked()) {
        mode_ = PlayerMode::Stopped;
        held_ = song.length;
        out.add(std::move(playNotice_), kNoticeSuccessful);
        playNotice_ = nullptr;
    }
}

void Player::failLocked(Nanos now, int error, Notices& out) {
    (void)error;
    holdLocked(now);
    silenceLocked(now); // whatever part of the output still works falls silent
    if (stalled_) {
        unstallLocked(now);
        out.outputChanged(outputListener_);
    }
    mode_ = PlayerMode::Stopped;
    out.add(std::move(playNotice_), kNoticeFailure);
    playNotice_ = nullptr;
}

void Player::stallLocked(Nanos at, Nanos now) {
    // Held where the output stopped playing, not where the engine noticed: what it was handed
    // for the time between never sounded, and goes again.
    const Nanos when = std::max(anchorClock_, std::min(at, now));
    holdLocked(when);
    stalledClock_ = when;
    stalled_ = true;
    // Nothing is silenced: the output keeps what sounds for when it comes back. Only what was
    // handed ahead is taken back, as the queue was rewound.
    if (handedAhead_) {
        sink_->discardPending();
        handedAhead_ = false;
    }
}

void Player::unstallLocked(Nanos now) {
    if (!stalled_)
        return;
    stalled_ = false;
    // A fade goes on where it stood.
    if (fadeStart_ > 0) {
        fadeStart_ += now - stalledClock_;
        lastFadeStep_ += now - stalledClock_;
    }
}

void Player::resumeLocked(Nanos now) {
    unstallLocked(now);
    anchorSong_ = held_;
    anchorClock_ = now;
    // The output kept the channels' state; what it was sent while it waited may have been
    // taken back with what was handed ahead, so the state goes out again.
    if (speed_ > 0)
        chaseLocked(now);
}

void Player::holdLocked(Nanos now) {
    held_ = positionAt(now);
    if (!song_)
        return;
    // Messages handed over ahead of their time were discarded by the sink: hand them again.
    const auto& ev = song_->events;
    const auto after = std::upper_bound(
        ev.begin(), ev.end(), held_, [](SongMicros p, const SongEvent& e) { return p < e.time; });
    next_ = std::min(next_, static_cast<std::size_t>(after - ev.begin()));
}

void Player::silenceLocked(Nanos now) {
    if (!sink_)
        return;
    // Take back only what the piece handed over ahead of its time. A second silencing (a pause
    // and then a change of output) must not take back the first one's messages before the
    // output has sent them.
    if (handedAhead_) {
        sink_->discardPending();
        handedAhead_ = false;
    }
    for (int ch = 0; ch < 16; ++ch) {
        if (!(sounded_ & (1u << ch)))
            continue;
        sendControl(*sink_, ch, 64, 0, now);  // sustain
        sendControl(*sink_, ch, 66, 0, now);  // sostenuto
        sendControl(*sink_, ch, 67, 0, now);  // soft
        sendControl(*sink_, ch, 120, 0, now); // all sound off
        sendControl(*sink_, ch, 121, 0, now); // reset all controllers
        sendControl(*sink_, ch, 123, 0, now); // all notes off
        keyOut_[static_cast<std::size_t>(ch)].fill(kKeyUnknown);
    }
    sounded_ = 0;
}

bool Player::heardLocked(int ch) const {
    const auto bit = static_cast<std::uint16_t>(1u << ch);
    return soloed_ ? (soloed_ & bit) != 0 : (muted_ & bit) == 0;
}

void Player::resetDrumsLocked() {
    drums_ = 1u << 9;
}

void Player::noteDrumsLocked(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 3 && (bytes[0] & 0xF0) == 0xB0 && bytes[1] == 0) {
        // Bank select MSB: 120 (GM2) and 127 (XG) are drum banks; 121 and the others melodic,
        // channel 10 staying a drum part unless told otherwise by 121.
        const int ch = bytes[0] & 0x0F;
        const auto bit = static_cast<std::uint16_t>(1u << ch);
        if (bytes[2] == 120 || bytes[2] == 127)
            drums_ |= bit;
        else if (bytes[2] == 121 || ch != 9)
            drums_ &= static_cast<std::uint16_t>(~bit);
        return;
    }
    // GS "use for rhythm part": F0 41 dev 42 12 40 1p 15 mode sum F7; block p is part 10 for
    // 0, parts 1-9 for 1-9, parts 11-16 for A-F.
    if (bytes.size() >= 10 && bytes[0] == 0xF0 && bytes[1] == 0x41 && bytes[3] == 0x42 &&
        bytes[4] == 0x12 && bytes[5] == 0x40 && (bytes[6] & 0xF0) == 0x10 && bytes[7] == 0x15) {
        const int block = bytes[6] & 0x0F;
        const int ch = block == 0 ? 9 : (block <= 9 ? block - 1 : block);
        const auto bit = static_cast<std::uint16_t>(1u << ch);
        if (bytes[8] != 0)
            drums_ |= bit;
        else
            drums_ &= static_cast<std::uint16_t>(~bit);
    }
}

void Player::sendShapedLocked(std::span<const std::uint8_t> bytes, Nanos due) {
    noteDrumsLocked(bytes);
    const int kind = bytes[0] & 0xF0;
    if (bytes.size() >= 3 && kind == 0xB0 && bytes[1] == 7) {
        // The file's channel volume, kept for a fade, which scales it.
        volume_[bytes[0] & 0x0F] = bytes[2];
        if (fadeStart_ > 0) {
            const auto v = static_cast<std::uint8_t>(bytes[2] * fadeLevelLocked(due) + 0.5);
            const std::uint8_t faded[3] = {bytes[0], 7, v};
            sink_->send(faded, due);
            return;
        }
    }
    if (bytes.size() < 3 || (kind != 0x80 && kind != 0x90 && kind != 0xA0)) {
        sink_->send(bytes, due);
        return;
    }
    const int ch = bytes[0] & 0x0F;
    const int key = bytes[1] & 0x7F;
    std::int8_t& out = keyOut_[static_cast<std::size_t>(ch)][static_cast<std::size_t>(key)];
    const int shift = (drums_ & (1u << ch)) ? 0 : transpose_;
    int to;
    if (kind == 0x90 && bytes[2] > 0) {
        // A note struck: on a channel that is heard and a key that exists, else not at all.
        to = key + shift;
        if (!heardLocked(ch) || to < 0 || to > 127) {
            out = kKeySilenced;
            return;
        }
        out = static_cast<std::int8_t>(to);
        struck_[static_cast<std::size_t>(ch)].fetch_add(1, std::memory_order_relaxed);
        velocity_[static_cast<std::size_t>(ch)].store(bytes[2], std::memory_order_relaxed);
    } else {
        // Its end, or its pressure: on the key it was struck on.
        if (out == kKeySilenced)
            return;
        to = out >= 0 ? out : key + shift;
        if (to < 0 || to > 127)
            return;
    }
    if (to == key) {
        sink_->send(bytes, due);
        return;
    }
    const std::uint8_t moved[3] = {bytes[0], static_cast<std::uint8_t>(to), bytes[2]};
    sink_->send(moved, due);
}

void Player::reshapeLocked(std::uint16_t channels) {
    if (!sink_)
        return;
    const Nanos now = clock_.now();
    if (mode_ == PlayerMode::Playing)
        holdLocked(now);
    // Only the channels concerned fall silent; the others' notes sound on.
    const std::uint16_t others = sounded_ & static_cast<std::uint16_t>(~channels);
    sounded_ &= channels;
    silenceLocked(now);
    sounded_ = others;
    // The silenced notes' ends would now go to other keys, or to a muted channel: dropped.
    for (int ch = 0; ch < 16; ++ch)
        if (channels & (1u << ch))
            keyOut_[static_cast<std::size_t>(ch)].fill(kKeySilenced);
    if (mode_ == PlayerMode::Playing) {
        anchorSong_ = held_;
        anchorClock_ = now;
    }
}

int Player::setTranspose(int semitones) {
    if (semitones < -12 || semitones > 12)
        return kErrBadInteger;
    stopThread();
    Notices notices;
    {
        std::lock_guard lock(m_);
        if (semitones != transpose_) {
            // Every melodic channel's notes move: what sounds ends, the rest comes transposed.
            reshapeLocked(static_cast<std::uint16_t>(~drums_));
            transpose_ = semitones;
            if (mode_ == PlayerMode::Playing)
                dispatchLocked(clock_.now(), notices);
        }
    }
    notices.deliver();
    startThread();
    return kOk;
}

int Player::transpose() const {
    std::lock_guard lock(m_);
    return transpose_;
}

void Player::setChannels(std::uint16_t muted, std::uint16_t soloed) {
    stopThread();
    Notices notices;
    {
        std::lock_guard lock(m_);
        std::uint16_t heardBefore = 0;
        for (int ch = 0; ch < 16; ++ch)
            heardBefore |= static_cast<std::uint16_t>(heardLocked(ch) ? 1u << ch : 0);
        muted_ = muted;
        soloed_ = soloed;
        std::uint16_t heardNow = 0;
        for (int ch = 0; ch < 16; ++ch)
            heardNow |= static_cast<std::uint16_t>(heardLocked(ch) ? 1u << ch : 0);
        const auto silenced = static_cast<std::uint16_t>(heardBefore & ~heardNow);
        if (heardBefore != heardNow) {
            reshapeLocked(silenced);
            if (mode_ == PlayerMode::Playing)
                dispatchLocked(clock_.now(), notices);
        }
    }
    notices.deliver();
    startThread();
}

bool Player::loopLocked(Nanos t) {
    if (!loopingLocked())
        return false;
    const Nanos due = clockAt(loopEnd_);
    if (due > t || (fadeStart_ > 0 && due >= fadeStart_ + fade_))
        return false;
    // Only what the piece holds before the loop's end has been handed over: the jump is made
    // when the end is due, and the section starts again from there on the clock.
    for (int ch = 0; ch < 16; ++ch) {
        if (sounded_ & (1u << ch)) {
            sendControl(*sink_, ch, 123, 0, due); // all notes off: the loop cuts what sounds
            keyOut_[static_cast<std::size_t>(ch)].fill(kKeyUnknown);
        }
    }
    ++loopPasses_;
    if (loopPasses_ >= loopTimes_) {
        if (fade_ <= 0) {
            loopTimes_ = 0; // played its times: straight on to the end
            return false;
        }
        if (fadeStart_ == 0) {
            fadeStart_ = due;
            lastFadeStep_ = due - kFadeStep;
        }
    }
    anchorSong_ = loopStart_;
    anchorClock_ = due;
    const auto& ev = song_->events;
    next_ = static_cast<std::size_t>(
        std::lower_bound(ev.begin(), ev.end(), loopStart_,
                         [](const SongEvent& e, SongMicros p) { return e.time < p; }) -
        ev.begin());
    return true;
}

double Player::fadeLevelLocked(Nanos t) const {
    if (fadeStart_ == 0 || fade_ <= 0)
        return 1;
    return std::clamp(1.0 - static_cast<double>(t - fadeStart_) / static_cast<double>(fade_), 0.0,
                      1.0);
}

void Player::sendFadeLocked(Nanos t) {
    if (t - lastFadeStep_ < kFadeStep)
        return;
    lastFadeStep_ = t;
    const double level = fadeLevelLocked(t);
    for (int ch = 0; ch < 16; ++ch) {
        if (!(sounded_ & (1u << ch)))
            continue;
        const int v = static_cast<int>(volume_[static_cast<std::size_t>(ch)] * level + 0.5);
        sendControl(*sink_, ch, 7, v, t);
    }
}

int Player::setLoop(SongMicros start, SongMicros end, int times, Nanos fade) {
    if (times < 0 || times > 1000 || start < 0 || (times > 0 && end - start < kShortestLoop) ||
        fade < 0)
        return kErrBadInteger;
    std::lock_guard lock(m_);
    loopStart_ = start;
    loopEnd_ = song_ ? std::min(end, song_->length) : end;
    loopTimes_ = times;
    loopPasses_ = 0;
    fade_ = fade;
    fadeStart_ = 0;
    return kOk;
}

std::shared_ptr<const Song> Player::song() const {
    std::lock_guard lock(m_);
    return song_;
}

std::uint32_t Player::notesStruck(int ch) const {
    return ch >= 0 && ch < 16
               ? struck_[static_cast<std::size_t>(ch)].load(std::memory_order_relaxed)
               : 0;
}

std::uint8_t Player::lastVelocity(int ch) const {
    return ch >= 0 && ch < 16
               ? velocity_[static_cast<std::size_t>(ch)].load(std::memory_order_relaxed)
               : 0;
}

void Player::chaseLocked(Nanos now) {
    if (!sink_ || !song_)
        return;
    std::array<ChannelState, 16> state;
    const Song& song = *song_;
    // After a seek the output may never have had the file's system exclusives before the
    // new place (a reset, a part made a drum part...), or had those of another place: they
    // go first, as the file had them, and the channel state follows.
    const bool sysex = chaseSysex_;
    chaseSysex_ = false;
    // The drum parts as the file has made them up to here.
    resetDrumsLocked();
    for (std::size_t i = 0; i < next_ && i < song.events.size(); ++i) {
        const SongEvent& e = song.events[i];
        if (e.isMessage())
            noteDrumsLocked(song.data(e));
        if (e.kind == EventKind::Channel && e.size >= 2)
            state[song.bytes[e.offset] & 0x0F].apply(song.bytes.data() + e.offset);
        else if (sysex && e.kind == EventKind::Sysex)
            sink_->send(song.data(e), now);
    }
    for (int ch = 0; ch < 16; ++ch) {
        ChannelState& s = state[ch];
        if (!s.used)
            continue;
        sounded_ |= static_cast<std::uint16_t>(1u << ch);
        MidiSink& out = *sink_;
        if (s.cc[0] >= 0)
            sendControl(out, ch, 0, s.cc[0], now);
        if (s.cc[32] >= 0)
            sendControl(out, ch, 32, s.cc[32], now);
        if (s.program >= 0) {
            const std::uint8_t pc[2] = {static_cast<std::uint8_t>(0xC0 | ch),
                                        static_cast<std::uint8_t>(s.program)};
            out.send(pc, now);
        }
        for (int c = 1; c < 120; ++c) {
            if (c == 32 || c == 6 || c == 38 || (c >= 96 && c <= 101) || s.cc[c] < 0)
                continue;
            sendControl(out, ch, c, s.cc[c], now);
        }
        for (int i = 0; i < s.paramCount; ++i) {
            const auto& p = s.params[i];
            if (p.dataMsb < 0 && p.dataLsb < 0)
                continue;
            sendControl(out, ch, p.nrpn ? 99 : 101, p.msb, now);
            sendControl(out, ch, p.nrpn ? 98 : 100, p.lsb, now);
            if (p.dataMsb >= 0)
                sendControl(out, ch, 6, p.dataMsb, now);
            if (p.dataLsb >= 0)
                sendControl(out, ch, 38, p.dataLsb, now);
        }
        if (s.paramCount > 0 || s.selMsb >= 0 || s.selLsb >= 0) {
            // Leave the parameter selected that the file had selected (or none).
            const int msb = s.selMsb >= 0 ? s.selMsb : 127;
            const int lsb = s.selLsb >= 0 ? s.selLsb : 127;
            sendControl(out, ch, s.selNrpn ? 99 : 101, msb, now);
            sendControl(out, ch, s.selNrpn ? 98 : 100, lsb, now);
        }
        if (s.bendMsb >= 0) {
            const std::uint8_t pb[3] = {static_cast<std::uint8_t>(0xE0 | ch),
                                        static_cast<std::uint8_t>(s.bendLsb),
                                        static_cast<std::uint8_t>(s.bendMsb)};
            out.send(pb, now);
        }
        if (s.pressure >= 0) {
            const std::uint8_t cp[2] = {static_cast<std::uint8_t>(0xD0 | ch),
                                        static_cast<std::uint8_t>(s.pressure)};
            out.send(cp, now);
        }
    }
}

void Player::abortNoticeLocked(Notices& out) {
    out.add(std::move(playNotice_), kNoticeAborted);
    playNotice_ = nullptr;
}

void Player::load(std::shared_ptr<const Song> song) {
    stopThread();
    Notices notices;
    {
        std::lock_guard lock(m_);
        silenceLocked(clock_.now());
        abortNoticeLocked(notices);
        if (stalled_) {
            stalled_ = false;
            notices.outputChanged(outputListener_);
        }
        song_ = std::move(song);
        mode_ = song_ ? PlayerMode::Stopped : PlayerMode::NotReady;
        resetDrumsLocked();
        loopTimes_ = 0;
        loopPasses_ = 0;
        fadeStart_ = 0;
        volume_.fill(100);
        held_ = 0;
        next_ = 0;
        anchorSong_ = 0;
        chaseSysex_ = false;
        if (sink_ && song_)
            sink_->songChanged();
    }
    notices.deliver();
}

void Player::close() {
    stopThread();
    Notices notices;
    {
        std::lock_guard lock(m_);
        silenceLocked(clock_.now());
        abortNoticeLocked(notices);
        if (stalled_) {
            stalled_ = false;
            notices.outputChanged(outputListener_);
        }
        song_.reset();
        mode_ = PlayerMode::NotReady;
        held_ = 0;
        next_ = 0;
    }
    notices.deliver();
}

void Player::setOutput(std::unique_ptr<MidiSink> sink) {
    stopThread();
    std::unique_ptr<MidiSink> old;
    Notices notices;
    {
        std::lock_guard lock(m_);
        const Nanos now = clock_.now();
        if (mode_ == PlayerMode::Playing)
            holdLocked(now);
        silenceLocked(now);
        // The new output is asked afresh whether it plays.
        if (stalled_) {
            unstallLocked(now);
            notices.outputChanged(outputListener_);
        }
        old = std::move(sink_);
        sink_ = std::move(sink);
        if (sink_ && song_)
            sink_->songChanged();
        if (mode_ == PlayerMode::Playing) {
            anchorSong_ = held_;
            anchorClock_ = now;
            if (speed_ > 0)
                chaseLocked(now);
        }
    }
    old.reset();
    notices.deliver();
    startThread();
}

int Player::play(NoticeFn notice) {
    stopThread();
    MidiSink* output = nullptr;
    {
        std::lock_guard lock(m_);
        output = sink_.get();
    }
    // An output that is still opening is waited for here, outside the lock.
    if (output) {
        if (const int r = output->prepare(); r != kOk)
            return r;
    }
    Notices notices;
    int result = kOk;
    {
        std::lock_guard lock(m_);
        if (!song_) {
            result = kErrDeviceNotReady;
        } else if (!sink_) {
            result = kErrCannotOpenDevice;
        } else {
            notices.add(std::move(playNotice_), kNoticeSuperseded);
            playNotice_ = std::move(notice);
            if (mode_ != PlayerMode::Playing) {
                const Nanos now = clock_.now();
                mode_ = PlayerMode::Playing;
                anchorSong_ = held_;
                anchorClock_ = now;
                if (fadeStart_ > 0 && pausedAt_ > 0) {
                    fadeStart_ += now - pausedAt_;
                    lastFadeStep_ += now - pausedAt_;
                }
                pausedAt_ = 0;
                if (speed_ > 0) {
                    chaseLocked(now);
                    // What is due at once goes out now, not after the thread has started.
                    dispatchLocked(now, notices);
                }
            }
        }
    }
    notices.deliver();
    if (result != kOk && notice)
        notice(kNoticeFailure);
    startThread();
    return result;
}

// The step pause, stop and seek to start share: the thread stops, a playing piece keeps the
// place it has reached, the output falls silent, a pending play notice gets 4. A pause of a
// piece that is not playing changes nothing; a seek to the start also forgets the place.
int Player::halt(Halt how) {
    stopThread();
    Notices notices;
    {
        std::lock_guard lock(m_);
        if (!song_)
            return kErrDeviceNotReady;
        const bool playing = mode_ == PlayerMode::Playing;
        if (how == Halt::Pause && !playing)
            return kOk;
        const Nanos now = clock_.now();
        if (playing)
            holdLocked(now);
        silenceLocked(now);
        if (stalled_) {
            unstallLocked(now);
            notices.outputChanged(outputListener_);
        }
        mode_ = how == Halt::Pause ? PlayerMode::Paused : PlayerMode::Stopped;
        // A pause holds the loop and its fade where they are; a stop starts them again.
        if (how == Halt::Pause) {
            pausedAt_ = now;
        } else {
            loopPasses_ = 0;
            fadeStart_ = 0;
        }
        if (how == Halt::ToStart) {
            held_ = 0;
            next_ = 0;
            chaseSysex_ = false;
        }
        abortNoticeLocked(notices);
    }
    notices.deliver();
    return kOk;
}

int Player::pause() {
    return halt(Halt::Pause);
}

int Player::stop() {
    return halt(Halt::Stop);
}

int Player::seekToStart() {
    return halt(Halt::ToStart);
}

int Player::seekTo(SongMicros time) {
    stopThread();
    Notices notices;
    {
        std::lock_guard lock(m_);
        if (!song_)
            return kErrDeviceNotReady;
        const Nanos now = clock_.now();
        silenceLocked(now);
        // A seek is the user's: the loop counts its passes again, without a fade.
        loopPasses_ = 0;
        fadeStart_ = 0; // the chase below gives the channels their own volume back
        held_ = std::clamp<SongMicros>(time, 0, song_->length);
        // Events at the new place itself are still to come: a note that starts there sounds.
        const auto& ev = song_->events;
        const auto first =
            std::lower_bound(ev.begin(), ev.end(), held_,
                             [](const SongEvent& e, SongMicros p) { return e.time < p; });
        next_ = static_cast<std::size_t>(first - ev.begin());
        chaseSysex_ = true;
        if (mode_ == PlayerMode::Playing) {
            anchorSong_ = held_;
            anchorClock_ = now;
            if (speed_ > 0) {
                chaseLocked(now);
                dispatchLocked(now, notices);
            }
        }
    }
    notices.deliver();
    startThread();
    return kOk;
}

int Player::setSpeed(double factor) {
    if (!(factor >= 0) || factor > 1e6)
        return kErrBadInteger;
    stopThread();
    Notices notices;
    {
        std::lock_guard lock(m_);
        if (mode_ == PlayerMode::Playing) {
            const Nanos now = clock_.now();
            holdLocked(now);
            if (factor == 0 && speed_ > 0)
                silenceLocked(now);
            anchorSong_ = held_;
            anchorClock_ = now;
            if (factor > 0 && speed_ == 0)
                chaseLocked(now);
        }
        speed_ = factor;
        if (mode_ == PlayerMode::Playing)
            dispatchLocked(clock_.now(), notices);
    }
    notices.deliver();
    startThread();
    return kOk;
}

void Player::supersedeNotice() {
    Notices notices;
    {
        std::lock_guard lock(m_);
        notices.add(std::move(playNotice_), kNoticeSuperseded);
        playNotice_ = nullptr;
    }
    notices.deliver();
}

void Player::advanceTo(Nanos t) {
    Notices notices;
    {
        std::lock_guard lock(m_);
        dispatchLocked(t, notices);
    }
    notices.deliver();
}

bool Player::outputStalled() const {
    std::lock_guard lock(m_);
    return stalled_ && mode_ == PlayerMode::Playing;
}

void Player::setOutputListener(std::function<void()> listener) {
    // The engine's thread calls it: it is changed while the thread does not run.
    stopThread();
    {
        std::lock_guard lock(m_);
        outputListener_ = std::move(listener);
    }
    startThread();
}

PlayerMode Player::mode() const {
    std::lock_guard lock(m_);
    return mode_;
}

double Player::speed() const {
    std::lock_guard lock(m_);
    return speed_;
}

SongMicros Player::position() const {
    std::lock_guard lock(m_);
    return positionAt(clock_.now());
}

SongMicros Player::length() const {
    std::lock_guard lock(m_);
    return song_ ? song_->length : 0;
}

std::uint32_t Player::fileTempo() const {
    std::lock_guard lock(m_);
    if (!song_)
        return TempoMap::kDefaultTempo;
    return song_->tempo.tempoAt(positionAt(clock_.now()));
}

int Player::playToNotice() {
    std::mutex m;
    std::condition_variable cv;
    int code = 0;
    play([&](int c) {
        std::lock_guard lock(m);
        code = c;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return code != 0; });
    return code;
}

} // namespace orbelo::seq
