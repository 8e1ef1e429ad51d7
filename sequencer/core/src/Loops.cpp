/*
 * Finds where a song marks its loop, works out how long the song plays when looped, and sets that
 * loop on a Player. The marks come from controller 111 or from marker texts "loopStart" and
 * "loopEnd", with the song's length as the end when only a start is marked.
 */
#include "orbelo/sequencer/Loops.h"

#include "orbelo/sequencer/Player.h"

#include <algorithm>
#include <string_view>

namespace orbelo::seq {

LoopMarks findLoopMarks(const Song& song) {
    LoopMarks marks;
    for (const SongEvent& e : song.events) {
        const auto data = song.data(e);
        // Controller 111 on any channel marks a start only while no start has been found, so the
        // first one wins.
        if (e.kind == EventKind::Channel && data.size() >= 3 && (data[0] & 0xF0) == 0xB0 &&
            data[1] == 111 && marks.start < 0) {
            marks.start = e.time;
        } else if (e.kind == EventKind::Meta && e.metaType == 0x06) {
            const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
            if (text == "loopStart" && marks.start < 0)
                marks.start = e.time;
            else if (text == "loopEnd" && marks.end < 0)
                marks.end = e.time;
        }
    }
    // A start with no end loops to the song's end.
    if (marks.start >= 0 && marks.end < 0)
        marks.end = song.length;
    return marks;
}

SongMicros loopedLength(const Song& song, const LoopMarks& marks, int times, SongMicros fade) {
    if (!marks.loops() || times <= 0)
        return song.length;
    const SongMicros end = std::min(marks.end, song.length);
    // Start 2,000,000, end 10,000,000, times 3, fade 1,000,000 gives 2,000,000 + 3 × 8,000,000 +
    // 1,000,000 = 27,000,000 µs.
    return marks.start + times * (end - marks.start) + fade;
}

void keepMarkedLoop(Player& player, const Song& song, int times) {
    const LoopMarks marks = findLoopMarks(song);
    // The fade constant is in microseconds, and setLoop takes nanoseconds, hence the factor of
    // 1000.
    if (marks.loops() && times > 0)
        player.setLoop(marks.start, marks.end, times, kLoopFadeMicros * 1000);
}

} // namespace orbelo::seq
