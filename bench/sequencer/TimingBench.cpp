// Playback timing and CPU of the engine in real time.
//
//   orbelo_seq_bench_timing [--seconds S] [--reference-seconds R] [--fifo P]
//
// Plays a dense piece (16 channels of 32nd notes, tempo changes; S seconds, default 180):
//  - through the capture output, idle and with a thread spinning on the other core:
//    lateness of each message's send time behind its due time, p50 / p99 / max;
//  - the reference in the same run: the wake-up lateness of a bare clock_nanosleep loop
//    (TIMER_ABSTIME on CLOCK_MONOTONIC) over the same deadlines, for R seconds (default S),
//    idle and busy, with the default timer slack and with a 1 ns slack, scheduled as the
//    engine's thread is (--fifo P: SCHED_FIFO priority P for both);
//  - through the null output: CPU time of the whole process over wall time;
//  - the channel meters: the same, with the 16 channels' counters read at 30 Hz as the channel
//    window reads them, against the same play without (and the lateness of each).

#include "DenseSong.h"

#include "orbelo/base/MonotonicTime.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Player.h"
#include "orbelo/sequencer/Sinks.h"
#include "orbelo/sequencer/Song.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

using namespace orbelo::seq;

namespace {

using orbelo::base::monotonicNs;

struct Stats {
    double p50, p99, max; // microseconds
    std::size_t n;
};

Stats stats(std::vector<Nanos> late) {
    if (late.empty())
        return {0, 0, 0, 0};
    std::sort(late.begin(), late.end());
    auto at = [&](double q) {
        return static_cast<double>(late[static_cast<std::size_t>(q * (late.size() - 1))]) / 1000.0;
    };
    return {at(0.50), at(0.99), static_cast<double>(late.back()) / 1000.0, late.size()};
}

void print(const char* what, const Stats& s) {
    std::printf("%-44s n=%-7zu p50=%8.1f us  p99=%8.1f us  max=%8.1f us\n", what, s.n, s.p50, s.p99,
                s.max);
}

// Keeps the other core busy while it lives.
class Spinner {
public:
    Spinner()
        : thread_([this] {
              volatile std::uint64_t x = 0;
              while (!stop_.load(std::memory_order_relaxed))
                  x = x + 1;
          }) {}
    ~Spinner() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The distinct due times of the piece's messages, relative to its start.
std::vector<Nanos> deadlines(const Song& song, double limitSeconds) {
    std::vector<Nanos> out;
    for (const SongEvent& e : song.events) {
        if (!e.isMessage())
            continue;
        const Nanos t = e.time * 1000;
        if (t > static_cast<Nanos>(limitSeconds * 1e9))
            break;
        if (out.empty() || out.back() != t)
            out.push_back(t);
    }
    return out;
}

// The bare loop runs with the scheduling the engine gets (`fifo` > 0: SCHED_FIFO).
Stats referenceLoop(const std::vector<Nanos>& schedule, bool oneNanoSlack, int fifo) {
    std::vector<Nanos> late;
    late.reserve(schedule.size());
    std::thread t([&] {
        if (oneNanoSlack)
            prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        if (fifo > 0) {
            sched_param param{};
            param.sched_priority = fifo;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        }
        const Nanos start = monotonicNs() + 10'000'000;
        for (Nanos d : schedule) {
            const Nanos deadline = start + d;
            timespec ts{static_cast<time_t>(deadline / 1'000'000'000),
                        static_cast<long>(deadline % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
            }
            late.push_back(monotonicNs() - deadline);
        }
    });
    t.join();
    return stats(std::move(late));
}

int playToEnd(const Clock& clock, std::shared_ptr<const Song> song, std::unique_ptr<MidiSink> sink,
              int fifo) {
    Player player(clock, PlayerOptions{true, fifo});
    player.setOutput(std::move(sink));
    player.load(std::move(song));
    return player.playToNotice();
}

Stats capturePlay(const MonotonicClock& clock, std::shared_ptr<const Song> song, int fifo) {
    std::size_t bytes = 0;
    for (const SongEvent& e : song->events)
        bytes += e.isMessage() ? e.size : 0;
    auto sink = std::make_unique<CaptureSink>(clock, song->messageCount() + 1024, bytes + 65536);
    CaptureSink* capture = sink.get();
    // The player is destroyed (and the capture with it) at the end of playToEnd: copy first.
    std::vector<Nanos> late;
    {
        Player player(clock, PlayerOptions{true, fifo});
        player.setOutput(std::move(sink));
        player.load(song);
        player.playToNotice();
        player.pause(); // nothing plays any more; the records are safe to read
        // The first message after play() also pays for starting the thread; it is kept.
        for (const CapturedMessage& msg : capture->messages()) {
            if ((msg.bytes[0] & 0xF0) == 0xB0 && msg.bytes[1] >= 120)
                continue; // silencing at the end, sent at once
            late.push_back(msg.sent - msg.due);
        }
    }
    return stats(std::move(late));
}

// Plays the piece while another thread reads every channel's meter (notes struck, last
// velocity) 30 times a second, as the channel window does; `read` false: nobody reads.
int playReadingMeters(const Clock& clock, std::shared_ptr<const Song> song,
                      std::unique_ptr<MidiSink> sink, int fifo, bool read) {
    Player player(clock, PlayerOptions{true, fifo});
    player.setOutput(std::move(sink));
    player.load(std::move(song));
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> seen{0};
    std::thread reader;
    if (read) {
        reader = std::thread([&] {
            while (!done.load()) {
                std::uint64_t sum = 0;
                for (int ch = 0; ch < 16; ++ch)
                    sum += player.notesStruck(ch) + player.lastVelocity(ch);
                seen.store(sum, std::memory_order_relaxed);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
    }
    const int r = player.playToNotice();
    done = true;
    if (reader.joinable())
        reader.join();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 180, referenceSeconds = -1;
    int fifo = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--reference-seconds"))
            referenceSeconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--fifo"))
            fifo = std::atoi(argv[i + 1]);
    }
    if (referenceSeconds < 0)
        referenceSeconds = seconds;

    const std::vector<std::uint8_t> bytes = bench::denseSong(seconds);
    auto song = std::make_shared<Song>();
    if (readSong(bytes, *song) != kOk) {
        std::fprintf(stderr, "dense piece not read\n");
        return 1;
    }
    std::printf("piece: %.1f s, %zu messages, %zu bytes; fifo priority %d\n",
                static_cast<double>(song->length) / 1e6, song->messageCount(), bytes.size(), fifo);
    const std::vector<Nanos> schedule = deadlines(*song, referenceSeconds);
    MonotonicClock clock;

    const Stats refIdle = referenceLoop(schedule, false, fifo);
    print("reference clock_nanosleep, idle", refIdle);
    const Stats refIdle1 = referenceLoop(schedule, true, fifo);
    print("reference clock_nanosleep slack 1ns, idle", refIdle1);
    const Stats playIdle = capturePlay(clock, song, fifo);
    print("engine -> capture, idle", playIdle);
    Stats refBusy, refBusy1, playBusy;
    {
        Spinner spinner;
        refBusy = referenceLoop(schedule, false, fifo);
        print("reference clock_nanosleep, other core busy", refBusy);
        refBusy1 = referenceLoop(schedule, true, fifo);
        print("reference clock_nanosleep slack 1ns, busy", refBusy1);
        playBusy = capturePlay(clock, song, fifo);
        print("engine -> capture, other core busy", playBusy);
    }
    std::printf("ratio p99 engine/reference: idle %.2f, busy %.2f (slack-1ns reference: %.2f, "
                "%.2f)\n",
                playIdle.p99 / refIdle.p99, playBusy.p99 / refBusy.p99, playIdle.p99 / refIdle1.p99,
                playBusy.p99 / refBusy1.p99);
    std::printf("max engine lateness: idle %.3f ms, busy %.3f ms\n", playIdle.max / 1000,
                playBusy.max / 1000);

    // CPU time of the whole process over wall time: the engine on the null output, and the
    // bare sleep loop over the same deadlines as the reference.
    auto cpuShare = [](auto&& run) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const Nanos wallStart = monotonicNs();
        run();
        const double wall = static_cast<double>(monotonicNs() - wallStart) / 1000.0;
        getrusage(RUSAGE_SELF, &after);
        auto us = [](const timeval& tv) { return double(tv.tv_sec) * 1e6 + double(tv.tv_usec); };
        const double cpu =
            us(after.ru_utime) - us(before.ru_utime) + us(after.ru_stime) - us(before.ru_stime);
        return 100.0 * cpu / wall;
    };
    const double engineCpu =
        cpuShare([&] { playToEnd(clock, song, std::make_unique<NullSink>(), fifo); });
    const double sleepCpu = cpuShare([&] { referenceLoop(schedule, false, fifo); });
    std::printf("cpu, %% of a core: engine -> null output %.3f %%, reference sleep loop %.3f %% "
                "(ratio %.2f)\n",
                engineCpu, sleepCpu, engineCpu / sleepCpu);

    const double quietCpu = cpuShare(
        [&] { playReadingMeters(clock, song, std::make_unique<NullSink>(), fifo, false); });
    const double meteredCpu =
        cpuShare([&] { playReadingMeters(clock, song, std::make_unique<NullSink>(), fifo, true); });
    std::printf("cpu, %% of a core: engine with the meters read at 30 Hz %.3f %%, without %.3f %% "
                "(ratio meters %.2f)\n",
                meteredCpu, quietCpu, meteredCpu / quietCpu);
    return 0;
}
