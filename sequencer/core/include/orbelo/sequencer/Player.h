#pragma once
// The player engine: plays one Song to one MidiSink on a Clock, with its own real-time
// thread or stepped by hand through advanceTo().

#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/MidiSink.h"
#include "orbelo/sequencer/Song.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orbelo::seq {

enum class PlayerMode { NotReady, Stopped, Playing, Paused };

// Completion codes of a notice.
enum Notice : int {
    kNoticeSuccessful = 1,
    kNoticeSuperseded = 2,
    kNoticeAborted = 4,
    kNoticeFailure = 8,
};

// Receives a completion code. May run on the engine's thread: marshal, do not block, and
// never call back into the same player or front synchronously.
using NoticeFn = std::function<void(int code)>;

struct PlayerOptions {
    // false: no thread; the owner steps playback with advanceTo() (tests, offline render).
    bool threaded = true;
    // Asks for SCHED_FIFO at this priority for the playback thread (0: normal scheduling).
    // Without the right to it the thread runs normally.
    int realtimePriority = 0;
};

class Player {
public:
    explicit Player(const Clock& clock, PlayerOptions options = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // A new piece: whatever played is aborted and silenced; stopped at the start.
    void load(std::shared_ptr<const Song> song);
    // Unloads the piece (not ready), silencing what sounded.
    void close();
    // Moves playback to another output: the old one is silenced, the new one gets the
    // chased channel state and goes on from the same position.
    void setOutput(std::unique_ptr<MidiSink> sink);
    MidiSink* output() const { return sink_.get(); }

    // Starts or resumes from the current position. `notice` gets 1 when the piece has played
    // to its end, 4 when pause/stop/seek/close interrupt it, 2 when a later notify command
    // supersedes it, 8 when the output fails. Returns 0 or an error number.
    int play(NoticeFn notice = {});
    // Plays and waits on the caller's thread for the play notice, which it returns. For
    // tools and benchmarks only: a program must never wait on playback.
    int playToNotice();
    int pause();
    int stop();
    // Stopped at the start, silenced; a pending play notice gets 4.
    int seekToStart();
    // Moves to song time `time`, clamped to 0 .. length. Playing goes on from there, paused or
    // stopped stays so and the next play starts there. What sounded is silenced first; notes
    // begun before `time` are not struck again, and before the first message from `time`
    // the output gets the file's system exclusive messages before `time` (in file order) and
    // the channel state in force there, as on a resume. A pending play notice stays pending:
    // it completes when the piece ends from the new place (at once when `time` is the end).
    int seekTo(SongMicros time);
    // Playback speed factor (1 = the file's tempo). 0 holds the position, silenced, until a
    // factor above 0 resumes. Negative factors are refused.
    int setSpeed(double factor);
    // Delivers 2 to a pending play notice (a later notify command superseded it).
    void supersedeNotice();

    // Whether the piece plays but waits, held where it is, for its output to come back
    // (MidiSink::stalledAt): the position stands still until it does. An output that gives up
    // stops the piece as any failure does (play notice 8).
    bool outputStalled() const;
    // `listener` runs each time the output stalls or plays again while a piece plays: on the
    // engine's thread or in the call that saw it. Marshal it; never call the player from it.
    void setOutputListener(std::function<void()> listener);

    // Every note transposed by `semitones` (-12 to 12), drum parts never (channel 10 and any
    // channel a bank select or a GS message makes a drum part). A note ends on the key it was
    // struck on; a change while playing silences what sounded and goes on transposed.
    // kErrParameterOutOfRange outside -12..12.
    int setTranspose(int semitones);
    int transpose() const;
    // Channels (bit 0: channel 1) that are muted, and soloed: with any soloed only those are
    // heard, else all but the muted ones. A channel that stops being heard is silenced at
    // once; its controllers and programs still go out, so it comes back as it should.
    void setChannels(std::uint16_t muted, std::uint16_t soloed);
    // Notes struck on channel `ch` so far and the velocity of the last one; for meters, read
    // from any thread without a lock.
    std::uint32_t notesStruck(int ch) const;
    std::uint8_t lastVelocity(int ch) const;

    // A loop of the loaded piece: on reaching `end` (song time) it goes on from `start`, until
    // the section has played `times` times; then it loops once more fading out over `fade`
    // (clock time) and ends as at the piece's end. `times` 0 plays straight through. The
    // loop goes with the piece: a new piece plays straight through until set again.
    int setLoop(SongMicros start, SongMicros end, int times, Nanos fade);
    // The loaded piece, or null.
    std::shared_ptr<const Song> song() const;
    PlayerMode mode() const;
    double speed() const;
    SongMicros position() const;
    SongMicros length() const;
    // The file's tempo (microseconds per quarter) at the current position.
    std::uint32_t fileTempo() const;

    // Hands the output every message due up to clock time `t` (plus the sink's lookahead),
    // and ends the piece when its end is due. The thread calls this; without the thread,
    // the owner does.
    void advanceTo(Nanos t);

private:
    struct Notices;
    // Where pause, stop and seek to start leave the piece.
    enum class Halt { Pause, Stop, ToStart };
    int halt(Halt how);
    void stopThread();
    void startThread();
    void threadMain();
    void dispatchLocked(Nanos t, Notices& out);
    void silenceLocked(Nanos now);
    void chaseLocked(Nanos now);
    void holdLocked(Nanos now); // position frozen at now, queue rewound to it
    // The output stalled at clock time `at`: the piece held there, without silencing.
    void stallLocked(Nanos at, Nanos now);
    // The output plays again at `now`: the piece goes on from where it was held.
    void resumeLocked(Nanos now);
    // The piece no longer waits for its output (it goes on, or stops).
    void unstallLocked(Nanos now);
    // The output failed: the piece stops where it is, the play notice gets 8.
    void failLocked(Nanos now, int error, Notices& out);
    // A channel message of the piece as the output gets it: transposed, muted.
    void sendShapedLocked(std::span<const std::uint8_t> bytes, Nanos due);
    // Drum parts as bank selects and GS messages make them.
    void noteDrumsLocked(std::span<const std::uint8_t> bytes);
    void resetDrumsLocked();
    // Changes of what is heard while playing: the queue rewound, `channels` silenced.
    void reshapeLocked(std::uint16_t channels);
    bool heardLocked(int ch) const;
    void abortNoticeLocked(Notices& out);
    Nanos clockAt(SongMicros time) const;
    SongMicros positionAt(Nanos t) const;
    bool runs() const;

    const Clock& clock_;
    PlayerOptions options_;
    mutable std::mutex m_;
    std::condition_variable wake_;
    std::thread thread_;
    bool quit_ = false;

    std::shared_ptr<const Song> song_;
    std::unique_ptr<MidiSink> sink_;
    PlayerMode mode_ = PlayerMode::NotReady;
    double speed_ = 1.0;
    SongMicros anchorSong_ = 0; // while playing: song time at clock time anchorClock_
    Nanos anchorClock_ = 0;
    SongMicros held_ = 0;       // position while not moving
    std::size_t next_ = 0;      // next event to hand over
    std::uint16_t sounded_ = 0; // channels that got a message since the last silencing
    bool chaseSysex_ = false;
    bool handedAhead_ = false; // the piece's messages reached the sink since its last discard   //
                               // the next chase also repeats the system exclusives before it
    NoticeFn playNotice_;
    // The output stalled while playing; the piece is held at held_ since stalledClock_.
    bool stalled_ = false;
    Nanos stalledClock_ = 0;
    std::function<void()> outputListener_;

    // The loop and its fade: the passes made of the section, when the fade began (0: not).
    SongMicros loopStart_ = 0;
    SongMicros loopEnd_ = 0;
    int loopTimes_ = 0;
    int loopPasses_ = 0;
    Nanos fade_ = 0;
    Nanos fadeStart_ = 0;
    Nanos lastFadeStep_ = 0;
    Nanos pausedAt_ = 0;
    std::array<std::uint8_t, 16> volume_{}; // the file's channel volume (CC 7) in force
    bool loopingLocked() const { return loopTimes_ > 0 && loopEnd_ > loopStart_; }
    // At the loop's end when it is due by `t`: back to its start; true when it jumped.
    bool loopLocked(Nanos t);
    // The fade's level (0..1) at clock time `t`, 1 before it began.
    double fadeLevelLocked(Nanos t) const;
    void sendFadeLocked(Nanos t);

    int transpose_ = 0;
    std::uint16_t muted_ = 0;
    std::uint16_t soloed_ = 0;
    std::uint16_t drums_ = 1u << 9;
    // The key each struck note went out on, by channel and written key, so that its end goes
    // to the same key whatever changed since: kKeyUnknown (not struck since the channel was
    // last silenced: its end goes out as written, transposed as now), kKeySilenced (a note
    // not struck, muted or off the keyboard: its end is dropped), else the key.
    static constexpr std::int8_t kKeyUnknown = -1;
    static constexpr std::int8_t kKeySilenced = -2;
    std::array<std::array<std::int8_t, 128>, 16> keyOut_;
    std::array<std::atomic<std::uint32_t>, 16> struck_{};
    std::array<std::atomic<std::uint8_t>, 16> velocity_{};
};

} // namespace orbelo::seq
