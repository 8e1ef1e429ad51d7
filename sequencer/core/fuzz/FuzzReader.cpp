// Fuzzes the reader; on success also the texts, the tempo map and a fast run of the engine
// on a manual clock with pause, resume, speed changes, seeks, transpose, mutes and a loop.

#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Player.h"
#include "orbelo/sequencer/Sinks.h"
#include "orbelo/sequencer/Song.h"
#include "orbelo/sequencer/SongTexts.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace orbelo::seq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The title from the start of the file reads whatever it is given, MIDI file or not.
    (void)readTitle({data, size});
    auto song = std::make_shared<Song>();
    if (readSong({data, size}, *song) != kOk)
        return 0;
    for (const SongEvent& e : song->events) {
        const std::int64_t back = song->tempo.tickAt(e.time);
        (void)song->tempo.timeAt(back);
        (void)song->tempo.tempoAt(e.time);
    }
    (void)lyricLines(readTexts(*song).lyrics);
    ManualClock clock(0);
    Player player(clock, PlayerOptions{false, 0});
    player.setOutput(std::make_unique<CaptureSink>(clock, 1 << 12, 1 << 16, 1'000'000));
    player.load(song);
    player.setTranspose(3);
    player.setLoop(song->length / 4, song->length / 2, 2, 50 * kNanosPerMs);
    player.play();
    // Jump through the song in a few large steps: the work is bounded by the events.
    const Nanos end = song->length * 1000 + 1;
    for (int step = 1; step <= 8; ++step) {
        clock.set(end / 8 * step);
        player.advanceTo(clock.now());
        if (step == 2)
            player.seekTo(song->length / 3 * 2); // forward while playing
        if (step == 3)
            player.pause();
        if (step == 4)
            player.seekTo(song->length / 4); // back while paused
        if (step == 4)
            player.play();
        if (step == 5)
            player.setSpeed(0);
        if (step == 6)
            player.setSpeed(2.5);
        if (step == 7)
            player.setChannels(1, 0);
    }
    clock.set(end * 2 + 1);
    player.advanceTo(clock.now());
    player.seekToStart();
    player.close();
    return 0;
}
