#pragma once
// A 64-bit hash of a data file's contents, given piece by piece as they are read, to tell one
// file's contents from another's: four lanes of multiply-rotate rounds over 32-byte blocks,
// so that hashing a list of many megabytes costs less than copying it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orbelo::playtable {

// Everything a data file's reader can look at: the header, the play state, two position
// lists and the entry records, each at their largest (16-bit counts). Bytes after it are
// ignored by the reader; a file's contents are these bytes.
inline constexpr std::size_t kMaxDataFileBytes =
    16 + 24 + 2 + 2 * 32767 + 2 + 2 * 32767 + 2 + 408 * 32767;

class ContentHash {
public:
    void add(const char* p, std::size_t n) {
        total_ += n;
        if (held_ > 0) {
            const std::size_t take = std::min(kBlock - held_, n);
            std::memcpy(held_bytes_ + held_, p, take);
            held_ += take;
            p += take;
            n -= take;
            if (held_ < kBlock)
                return;
            block(held_bytes_);
            held_ = 0;
        }
        for (; n >= kBlock; n -= kBlock, p += kBlock)
            block(p);
        std::memcpy(held_bytes_, p, n);
        held_ = n;
    }

    std::uint64_t value() const {
        std::uint64_t h =
            rotl(lane_[0], 1) + rotl(lane_[1], 7) + rotl(lane_[2], 12) + rotl(lane_[3], 18);
        for (const std::uint64_t lane : lane_)
            h = (h ^ round(0, lane)) * k1 + k3;
        h += total_;
        const char* p = held_bytes_;
        std::size_t left = held_;
        for (; left >= 8; left -= 8, p += 8)
            h = rotl(h ^ round(0, load(p)), 27) * k1 + k3;
        for (; left > 0; --left, ++p)
            h = rotl(h ^ (std::uint64_t(static_cast<unsigned char>(*p)) * k3), 11) * k1;
        h ^= h >> 33;
        h *= k2;
        h ^= h >> 29;
        h *= k3;
        h ^= h >> 32;
        return h;
    }

private:
    static constexpr std::size_t kBlock = 32;
    static constexpr std::uint64_t k1 = 0x9E3779B185EBCA87ULL;
    static constexpr std::uint64_t k2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr std::uint64_t k3 = 0x165667B19E3779F9ULL;

    static std::uint64_t rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
    static std::uint64_t load(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static std::uint64_t round(std::uint64_t acc, std::uint64_t in) {
        return rotl(acc + in * k2, 31) * k1;
    }
    void block(const char* p) {
        std::uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
        a = round(a, load(p));
        b = round(b, load(p + 8));
        c = round(c, load(p + 16));
        d = round(d, load(p + 24));
        lane_[0] = a;
        lane_[1] = b;
        lane_[2] = c;
        lane_[3] = d;
    }

    std::uint64_t lane_[4] = {k1 + k2, k2, 0, 0 - k1};
    char held_bytes_[kBlock] = {};
    std::size_t held_ = 0;
    std::uint64_t total_ = 0;
};

} // namespace orbelo::playtable
