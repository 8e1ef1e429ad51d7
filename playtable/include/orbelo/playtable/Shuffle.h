#pragma once
// The shuffle of the play order. Each step draws r in 0 .. 32767, turns it into an index
// i = trunc(r / (32767.0 / k)) into the candidates not yet taken (k = n, n-1, ..., 1) and
// takes that one; a draw of 32767 gives i = k and takes nothing, so that pass ends one short.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace orbelo::playtable {

// Index chosen by one draw for k remaining steps, exactly as the floating-point rule gives.
inline int shuffleIndex(int r, int k) {
    const double step = 32767.0 / k;
    return static_cast<int>(r / step);
}

// Finds and removes remaining slots by rank without moving anything: a bit per slot under
// three levels of groups of eight, each group keeping running counts of its children, so a
// step costs a few fixed-size, branch-free scans.
class RemainingSlots {
public:
    explicit RemainingSlots(std::size_t n);
    // Removes and returns the slot of rank `rank` (0-based) among those remaining.
    std::size_t take(std::size_t rank);

private:
    using Prefix = std::array<std::uint16_t, 8>; // running counts of a group's 8 children
    std::vector<std::uint64_t> words_;           // a set bit per remaining slot
    std::vector<Prefix> level1_;                 // per 8 words (512 slots)
    std::vector<Prefix> level2_;                 // per 8 level-1 groups (4096 slots)
    std::vector<Prefix> level3_;                 // per 8 level-2 groups (32768 slots)
    std::vector<std::size_t> topCounts_;         // remaining slots per level-3 group
};

// The shuffle without moving elements: each step costs a short scan, not O(n).
template <typename Draw>
void shuffleCandidates(std::span<const std::int16_t> candidates, Draw&& draw,
                       std::vector<std::int16_t>& out) {
    const int n = static_cast<int>(candidates.size());
    out.reserve(out.size() + candidates.size());
    RemainingSlots remaining(candidates.size());
    for (int k = n; k >= 1; --k) {
        const int i = shuffleIndex(draw(), k);
        if (i >= 0 && i < k)
            out.push_back(candidates[remaining.take(static_cast<std::size_t>(i))]);
    }
}

// The same order by the direct rule (erase from the middle of a list), O(n^2); kept as the
// reference the fast version is checked and measured against.
void shuffleCandidatesDirect(std::span<const std::int16_t> candidates,
                             const std::function<int()>& draw, std::vector<std::int16_t>& out);

} // namespace orbelo::playtable
