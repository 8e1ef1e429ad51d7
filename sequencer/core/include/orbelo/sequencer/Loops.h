#pragma once
// Where a piece marks its loop, as game music does: controller 111 at the loop's start, or
// the markers "loopStart" and "loopEnd"; and how long such a piece lasts when its loop is
// kept (the player's setLoop plays it).

#include "orbelo/sequencer/Song.h"

namespace orbelo::seq {

class Player;

// Song times in microseconds; start < 0: no loop.
struct LoopMarks {
    SongMicros start = -1;
    SongMicros end = -1;
    bool loops() const { return start >= 0 && end > start; }
};

// The fade after the last pass of a kept loop.
inline constexpr SongMicros kLoopFadeMicros = 5'000'000;

// Controller 111 or the marker "loopStart" (the first of them) to the marker "loopEnd" or
// the piece's end.
LoopMarks findLoopMarks(const Song& song);

// The song time heard when the loop plays `times` times and then fades over `fade`: up to
// the loop's start, the passes, the fade. Without a loop (or `times` 0), the piece's length.
SongMicros loopedLength(const Song& song, const LoopMarks& marks, int times, SongMicros fade);

// Keeps the loop `song` (the player's piece) marks: `times` passes, then the fade of
// kLoopFadeMicros. Nothing for a piece without a loop or `times` 0.
void keepMarkedLoop(Player& player, const Song& song, int times);

} // namespace orbelo::seq
