#include "DenseSong.h"

namespace orbelo::seq::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> s));
}

void vlq(Bytes& b, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    do {
        tmp[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n > 1)
        b.push_back(tmp[--n] | 0x80);
    b.push_back(tmp[0]);
}

void chunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

constexpr int kPpq = 480;
constexpr int kThirtySecond = kPpq / 8;
constexpr int kBar = kPpq * 4;

} // namespace

std::vector<std::uint8_t> denseSong(double seconds) {
    // Bars alternate between 100 and 140 bpm.
    const std::uint32_t tempos[2] = {600000, 428571};
    int bars = 0;
    for (double t = 0; t < seconds; ++bars)
        t += 4 * tempos[bars % 2] / 1e6;

    Bytes file;
    Bytes header;
    header.insert(header.end(), {0, 1, 0, 17, kPpq >> 8, kPpq & 0xFF});
    chunk(file, "MThd", header);

    Bytes conductor;
    for (int bar = 0; bar < bars; ++bar) {
        vlq(conductor, bar == 0 ? 0 : kBar);
        const std::uint32_t t = tempos[bar % 2];
        conductor.insert(conductor.end(),
                         {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(t >> 16),
                          static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)});
    }
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x2F, 0x00});
    chunk(file, "MTrk", conductor);

    const int notes = bars * kBar / kThirtySecond;
    for (int ch = 0; ch < 16; ++ch) {
        Bytes t;
        t.reserve(static_cast<std::size_t>(notes) * 8 + 16);
        vlq(t, 0);
        t.insert(t.end(),
                 {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(ch * 5)});
        const int offset = ch; // spread the channels over a few ticks
        int at = 0;
        for (int i = 0; i < notes; ++i) {
            const std::uint8_t key = static_cast<std::uint8_t>(48 + (i * 7 + ch * 3) % 36);
            vlq(t, static_cast<std::uint32_t>(i * kThirtySecond + offset - at));
            t.insert(t.end(), {static_cast<std::uint8_t>(0x90 | ch), key, 0x50});
            vlq(t, kThirtySecond - 8);
            t.insert(t.end(), {static_cast<std::uint8_t>(0x80 | ch), key, 0x40});
            at = i * kThirtySecond + offset + kThirtySecond - 8;
        }
        t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
        chunk(file, "MTrk", t);
    }
    return file;
}

} // namespace orbelo::seq::bench
