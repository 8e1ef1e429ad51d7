/*
 * Reads an entry's fixed-size, zero-padded text fields as views, packs the play state into a
 * little-endian byte array and back, and lets an entry array insert and remove at a position while
 * passing ownership of entries in and out. toBytes and fromBytes mirror each other: four 16-bit
 * words at offsets 0, 2, 4 and 6, then the reserved bytes copied unchanged from offset 8.
 */
#include "orbelo/playtable/PlayEntry.h"

#include <cstring>

namespace orbelo::playtable {

namespace {
// The view ends at the first zero byte, or covers the whole field when there is none, so a field
// filled to its last byte still reads back whole.
std::string_view fieldText(const char* data, std::size_t size) {
    const void* nul = std::memchr(data, 0, size);
    return {data, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : size};
}

// Low byte first whatever the host order: -2 becomes 0xfffe and is stored as fe ff.
void put16(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xff);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

std::int16_t get16(const std::uint8_t* p) {
    // Goes through the unsigned 16-bit value first, so fe ff reads back as -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
} // namespace

std::string_view CPlayEntry::fileText() const {
    return fieldText(file.data(), file.size());
}
std::string_view CPlayEntry::titleText() const {
    return fieldText(title.data(), title.size());
}

std::array<std::uint8_t, PlayState::kSize> PlayState::toBytes() const {
    std::array<std::uint8_t, kSize> b{};
    put16(&b[0], mode);
    put16(&b[2], position);
    put16(&b[4], pri);
    put16(&b[6], grp);
    std::memcpy(&b[8], reserved.data(), reserved.size());
    return b;
}

PlayState PlayState::fromBytes(const std::array<std::uint8_t, kSize>& b) {
    PlayState s;
    s.mode = get16(&b[0]);
    s.position = get16(&b[2]);
    s.pri = get16(&b[4]);
    s.grp = get16(&b[6]);
    std::memcpy(s.reserved.data(), &b[8], s.reserved.size());
    return s;
}

void CEntryArray::insert(std::size_t i, std::unique_ptr<CPlayEntry> e) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(e));
}

std::unique_ptr<CPlayEntry> CEntryArray::take(std::size_t i) {
    // The entry is moved out before the erase so the caller owns it; i must be below the size.
    auto e = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return e;
}

std::unique_ptr<CPlayEntry> CEntryArray::takeLast() {
    auto e = std::move(items_.back());
    items_.pop_back();
    return e;
}

} // namespace orbelo::playtable
