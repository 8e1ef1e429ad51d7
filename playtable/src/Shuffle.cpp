#include "orbelo/playtable/Shuffle.h"

namespace orbelo::playtable {

namespace {
// Counts of still-present candidates, by Fenwick tree, so the i-th remaining one is found
// and removed in O(log n).
class RankTree {
public:
    explicit RankTree(std::size_t n) : tree_(n + 1, 0) {
        for (std::size_t i = 1; i <= n; ++i) {
            tree_[i] += 1;
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                tree_[parent] += tree_[i];
        }
        top_ = 1;
        while (top_ * 2 <= n)
            top_ *= 2;
    }

    // Removes and returns the 0-based slot of the element of rank `rank` (0-based).
    std::size_t takeRank(std::size_t rank) {
        std::size_t pos = 0;
        std::size_t remaining = rank + 1;
        for (std::size_t step = top_; step > 0; step /= 2) {
            const std::size_t next = pos + step;
            if (next < tree_.size() && tree_[next] < remaining) {
                pos = next;
                remaining -= tree_[next];
            }
        }
        // pos + 1 is the 1-based slot.
        for (std::size_t i = pos + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] -= 1;
        return pos;
    }

private:
    std::vector<std::uint32_t> tree_;
    std::size_t top_ = 1;
};
} // namespace

void shuffleCandidates(std::span<const std::int16_t> candidates, const std::function<int()>& draw,
                       std::vector<std::int16_t>& out) {
    const int n = static_cast<int>(candidates.size());
    out.reserve(out.size() + candidates.size());
    RankTree remaining(candidates.size());
    for (int k = n; k >= 1; --k) {
        const int i = shuffleIndex(draw(), k);
        if (i >= 0 && i < k)
            out.push_back(candidates[remaining.takeRank(static_cast<std::size_t>(i))]);
    }
}

void shuffleCandidatesDirect(std::span<const std::int16_t> candidates,
                             const std::function<int()>& draw, std::vector<std::int16_t>& out) {
    std::vector<std::int16_t> scratch(candidates.begin(), candidates.end());
    for (int k = static_cast<int>(candidates.size()); k >= 1; --k) {
        const int i = shuffleIndex(draw(), k);
        if (i >= 0 && i < k) {
            out.push_back(scratch[static_cast<std::size_t>(i)]);
            scratch.erase(scratch.begin() + i);
        }
    }
}

} // namespace orbelo::playtable
