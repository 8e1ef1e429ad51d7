#pragma once
// The shuffle of the play order. Each step draws r in 0 .. 32767, turns it into an index
// i = trunc(r / (32767.0 / k)) into the candidates not yet taken (k = n, n-1, ..., 1) and
// takes that one; a draw of 32767 gives i = k and takes nothing, so that pass ends one short.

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

// O(n log n): the remaining candidates are found by rank in a Fenwick tree.
void shuffleCandidates(std::span<const std::int16_t> candidates, const std::function<int()>& draw,
                       std::vector<std::int16_t>& out);

// The same order by the direct rule (erase from the middle of a list), O(n^2); kept as the
// reference the fast version is checked and measured against.
void shuffleCandidatesDirect(std::span<const std::int16_t> candidates,
                             const std::function<int()>& draw, std::vector<std::int16_t>& out);

} // namespace orbelo::playtable
