/*
 * Reads the preset names of a SoundFont 2 file without loading it. Reads are positioned `pread`
 * calls over a file descriptor that `Fd` closes. They walk the RIFF chunks to the "phdr" chunk
 * inside the "pdta" list, then read all preset headers in one go. Each name is cut at NUL,
 * stripped of trailing spaces and made printable ASCII, and it is keyed by (bank, program). Any
 * malformed or unreadable file yields an empty map.
 */
#include "orbelo/outputs/SoundFontPresets.h"

#include "orbelo/base/RegularFile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace orbelo::out {

namespace {

// Within each header, the name takes bytes 0–19, the program is a 16-bit value at 20 and the bank
// at 22; `kMostPresets` caps how large the buffer can be.
constexpr std::size_t kPresetHeader = 38; // name[20], preset, bank, bag, library, genre, morphology
constexpr std::uint32_t kMostPresets = 1 << 16;

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Loops because `pread` may return fewer bytes than asked; end of file (0) or an error fails, and
// the descriptor's offset is never moved.
bool readAt(int fd, off_t at, void* to, std::size_t n) {
    auto* p = static_cast<unsigned char*>(to);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, at);
        if (got <= 0)
            return false;
        p += got;
        at += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The preset headers' chunk ("phdr" inside the "pdta" list): where it starts and its size.
bool findPresetHeaders(int fd, off_t& at, std::uint32_t& size) {
    unsigned char head[12];
    if (!readAt(fd, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "sfbk", 4) != 0)
        return false;
    // The RIFF size field counts from byte 8, so this is the first offset past the form.
    const off_t end = 8 + off_t{le32(head + 4)};
    off_t list = 12;
    while (list + 12 <= end) {
        unsigned char chunk[12];
        if (!readAt(fd, list, chunk, sizeof chunk))
            return false;
        const off_t listEnd = list + 8 + off_t{le32(chunk + 4)};
        if (std::memcmp(chunk, "LIST", 4) == 0 && std::memcmp(chunk + 8, "pdta", 4) == 0) {
            for (off_t sub = list + 12; sub + 8 <= listEnd;) {
                unsigned char subHead[8];
                if (!readAt(fd, sub, subHead, sizeof subHead))
                    return false;
                const std::uint32_t n = le32(subHead + 4);
                if (std::memcmp(subHead, "phdr", 4) == 0) {
                    at = sub + 8;
                    size = n;
                    return sub + 8 + off_t{n} <= listEnd;
                }
                // Chunks are padded to even length: a 5-byte chunk at `sub` puts the next header
                // at sub + 8 + 5 + 1 = sub + 14.
                sub += 8 + off_t{n} + (n & 1);
            }
            return false;
        }
        // `listEnd - list` is 8 plus the size, so its low bit is the size's parity and adds the
        // pad byte.
        list = listEnd + ((listEnd - list) & 1);
    }
    return false;
}

} // namespace

PresetNames readPresetNames(const std::string& path) {
    PresetNames names;
    const Fd file{base::openRegularFile(path)};
    if (file.fd < 0)
        return names;
    off_t at = 0;
    std::uint32_t size = 0;
    // The chunk must hold whole headers: 380 bytes is 10 headers, of which 9 names are read below.
    if (!findPresetHeaders(file.fd, at, size) || size % kPresetHeader != 0 ||
        size / kPresetHeader > kMostPresets)
        return names;
    std::vector<unsigned char> headers(size);
    if (!readAt(file.fd, at, headers.data(), headers.size()))
        return names;
    // The last header only closes the list ("EOP").
    for (std::size_t i = 0; i + 1 < size / kPresetHeader; ++i) {
        const unsigned char* h = headers.data() + i * kPresetHeader;
        const int program = le16(h + 20);
        const int bank = le16(h + 22);
        std::size_t length = 0;
        // Names fill at most 20 bytes and need no terminating NUL.
        while (length < 20 && h[length] != 0)
            ++length;
        std::string name(reinterpret_cast<const char*>(h), length);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // Names are ASCII; anything else is shown as a question mark rather than as mojibake.
        for (char& c : name) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
                c = '?';
        }
        // Only programs 0–127 and banks up to 128 are kept; `emplace` leaves an existing key
        // alone, so the first header for a (bank, program) wins.
        if (program < 128 && bank <= 128 && !name.empty())
            names.emplace(std::make_pair(bank, program), std::move(name));
    }
    return names;
}

} // namespace orbelo::out
