#include "orbelo/playtable/Text.h"

#include "orbelo/base/Utf8.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace orbelo::playtable {

namespace {
// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t len;
    unsigned lo = 0x80, hi = 0xbf;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        len = 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        len = 3;
        if (b0 == 0xe0)
            lo = 0xa0;
        else if (b0 == 0xed)
            hi = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        len = 4;
        if (b0 == 0xf0)
            lo = 0x90;
        else if (b0 == 0xf4)
            hi = 0x8f;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xbf))
            return 0;
    }
    return len;
}

// RAII holder for one conversion descriptor.
struct Iconv {
    iconv_t cd;
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};
} // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII, eight bytes at a time: paths and names are mostly ASCII.
        std::uint64_t eight;
        if (i + sizeof eight <= bytes.size()) {
            std::memcpy(&eight, bytes.data() + i, sizeof eight);
            const std::uint64_t high = eight & 0x8080808080808080u;
            if (high == 0) {
                i += sizeof eight;
                continue;
            }
            // The ASCII bytes before the first that is not, all at once.
            i += std::size_t(std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                        : std::countl_zero(high)) /
                 8;
        }
        const std::size_t n = utf8SequenceLength(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string decodeText(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);

    static constexpr char kReplacement[] = "\xef\xbf\xbd";
    std::string out;
    Iconv conv("UTF-8", "CP932");
    if (!conv.ok()) {
        // No CP932 table: keep ASCII, mark the rest.
        for (char c : bytes)
            out += (static_cast<unsigned char>(c) < 0x80) ? std::string(1, c) : kReplacement;
        return out;
    }
    out.reserve(bytes.size() * 3 / 2 + 4);
    std::string src(bytes);
    char* in = src.data();
    size_t inLeft = src.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(conv.cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // An invalid or incomplete sequence: one replacement character, skip the byte.
            out += kReplacement;
            ++in;
            --inLeft;
        }
    }
    return out;
}

std::string_view cutText(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit)
        return bytes;
    if (isValidUtf8(bytes))
        return base::cutUtf8(bytes, limit);
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t step = isCp932Lead(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return bytes.substr(0, i);
}

} // namespace orbelo::playtable
