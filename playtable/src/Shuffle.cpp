#include "orbelo/playtable/Shuffle.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orbelo::playtable {

namespace {
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// kSelectInByte[v][r]: position of the set bit of rank r in byte v.
constexpr auto kSelectInByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (v & (1u << bit))
                t[v][r++] = static_cast<std::uint8_t>(bit);
    }
    return t;
}();

// Position of the set bit of rank `rank` (0-based) in `word`, which has more set bits.
unsigned selectInWord(std::uint64_t x, unsigned rank) {
    std::uint64_t s = x - ((x >> 1) & 0x5555555555555555ull);
    s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
    s = (s + (s >> 4)) & 0x0f0f0f0f0f0f0f0full;
    const std::uint64_t running = s * kOnes; // byte k: set bits in bytes 0..k
    // Byte k of `fits` has its high bit set when running byte k <= rank (all values < 128);
    // running counts never decrease, so the first byte without it holds the wanted bit.
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t fits = ((kOnes * rank) | kHigh) - running;
    const auto byte = static_cast<unsigned>(__builtin_ctzll(~fits & kHigh)) / 8;
    const unsigned before = static_cast<unsigned>(((running << 8) >> (8 * byte)) & 0xff);
    const auto bits = static_cast<unsigned>((x >> (8 * byte)) & 0xff);
    return 8 * byte + kSelectInByte[bits][rank - before];
}

// Which child of a group holds `rank`; `rank` becomes the rank inside that child. The
// running counts never decrease, so the children before it are exactly those whose running
// count is at most `rank`.
unsigned childOf(const std::array<std::uint16_t, 8>& prefix, std::size_t& rank) {
#ifdef __SSE2__
    // Unsigned 16-bit compare by flipping the sign bits; one bit pair per child.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i counts =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(prefix.data())), flip);
    const __m128i r = _mm_xor_si128(_mm_set1_epi16(static_cast<short>(rank)), flip);
    const auto above = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(counts, r)));
    const unsigned child = static_cast<unsigned>(__builtin_ctz(above | 0x10000u)) / 2;
#else
    unsigned child = 0;
    for (unsigned k = 0; k < 8; ++k)
        child += prefix[k] <= rank;
#endif
    rank -= child ? prefix[child - 1] : 0;
    return child;
}

// One slot less in `child`: the running counts from it on drop by one.
void removeFrom(std::array<std::uint16_t, 8>& prefix, unsigned child) {
#ifdef __SSE2__
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i from = _mm_set1_epi16(static_cast<short>(child - 1));
    auto* p = reinterpret_cast<__m128i*>(prefix.data());
    // Lanes after child - 1 compare as -1: adding them subtracts one.
    _mm_storeu_si128(p, _mm_add_epi16(_mm_loadu_si128(p), _mm_cmpgt_epi16(lanes, from)));
#else
    for (unsigned k = 0; k < 8; ++k)
        prefix[k] = static_cast<std::uint16_t>(prefix[k] - (k >= child));
#endif
}

template <typename Count>
std::vector<std::array<std::uint16_t, 8>> groupsOf(const std::vector<Count>& counts,
                                                   std::vector<std::size_t>& totals) {
    std::vector<std::array<std::uint16_t, 8>> groups((counts.size() + 7) / 8);
    totals.assign(groups.size(), 0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::size_t sum = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            const std::size_t i = g * 8 + k;
            sum += i < counts.size() ? static_cast<std::size_t>(counts[i]) : 0;
            groups[g][k] = static_cast<std::uint16_t>(sum);
        }
        totals[g] = sum;
    }
    return groups;
}
} // namespace

RemainingSlots::RemainingSlots(std::size_t n) : words_((n + 63) / 64, ~std::uint64_t{0}) {
    if (n % 64)
        words_.back() = (std::uint64_t{1} << (n % 64)) - 1;
    std::vector<std::size_t> wordCounts(words_.size(), 64), l1Totals, l2Totals;
    if (n % 64)
        wordCounts.back() = n % 64;
    level1_ = groupsOf(wordCounts, l1Totals);
    level2_ = groupsOf(l1Totals, l2Totals);
    level3_ = groupsOf(l2Totals, topCounts_);
}

std::size_t RemainingSlots::take(std::size_t rank) {
    std::size_t g3 = 0;
    while (rank >= topCounts_[g3])
        rank -= topCounts_[g3++];
    const unsigned c3 = childOf(level3_[g3], rank);
    const std::size_t g2 = g3 * 8 + c3;
    const unsigned c2 = childOf(level2_[g2], rank);
    const std::size_t g1 = g2 * 8 + c2;
    const unsigned c1 = childOf(level1_[g1], rank);
    const std::size_t w = g1 * 8 + c1;
    const unsigned bit = selectInWord(words_[w], static_cast<unsigned>(rank));

    words_[w] &= ~(std::uint64_t{1} << bit);
    removeFrom(level1_[g1], c1);
    removeFrom(level2_[g2], c2);
    removeFrom(level3_[g3], c3);
    --topCounts_[g3];
    return w * 64 + bit;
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
