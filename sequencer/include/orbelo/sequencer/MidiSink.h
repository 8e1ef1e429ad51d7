#pragma once
// The output side of the player: everything the engine sends goes through a MidiSink.

#include <cstdint>
#include <span>

namespace orbelo::seq {

// Nanoseconds on the engine's clock (CLOCK_MONOTONIC for the real clock, a manual clock in
// tests, the sample clock of an offline render).
using Nanos = std::int64_t;

// One output: the built-in synthesizer, a MIDI port, a capture for tests, or nothing.
//
// send() and discardPending() run on the engine's real-time thread: they must not block,
// allocate or throw. The other members run on the thread that owns the player.
class MidiSink {
public:
    virtual ~MidiSink() = default;

    // How far ahead of its due time the sink wants each message. A sink that schedules on
    // its own clock (a synthesizer rendering in sub-blocks, a JACK port writing at frame
    // offsets) asks for a little lookahead; a sink that sends at once asks for none.
    virtual Nanos lookahead() const { return 0; }

    // One complete message: a channel message (1 to 3 bytes) or a sysex (F0 ... F7, or an
    // F7 escape). `bytes` stays valid only for the call. `due` is when it should sound.
    virtual void send(std::span<const std::uint8_t> bytes, Nanos due) = 0;

    // Forget messages handed over but not yet due (pause, stop, seek, a change of output).
    // The engine then sends the silencing messages itself.
    virtual void discardPending() {}

    // Readies the output before the engine starts sending: an output still opening beside the
    // caller is waited for. 0, or the error number that kept it from opening.
    virtual int prepare() { return 0; }

    // A new piece is about to start on this output: reset what must not leak between songs.
    virtual void songChanged() {}

    // 0 while the output works; otherwise the error number (Errors.h) that made it stop,
    // for example a port that disappeared while playing.
    virtual int failure() const { return 0; }

    // 0 while the output plays what it is sent (or has nothing to play). Otherwise it lost its
    // way out for a while and is getting it back by itself (a sound server that went away is
    // asked again): the clock time up to which it played what it was sent. The engine holds
    // the piece at that place until the output plays again, or until failure() says it gave
    // up; what sounded then stays in the output and sounds on when it comes back.
    virtual Nanos stalledAt() const { return 0; }
};

} // namespace orbelo::seq
