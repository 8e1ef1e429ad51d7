#pragma once
// One play list entry, its owning list, and the play state kept with the table.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orbelo::playtable {

inline constexpr std::size_t kFileField = 256;  // bytes of the path field
inline constexpr std::size_t kTitleField = 144; // bytes of the title field
inline constexpr std::size_t kMaxPath = 255;    // path bytes kept (a NUL always follows)
inline constexpr std::size_t kMaxTitle = 128;   // title bytes kept
inline constexpr std::size_t kEntryRecord = 408;
inline constexpr std::size_t kMaxEntries = 32767; // positions are 16-bit signed

// The entry exactly as its 408-byte data-file record: flag, pri, grp, file, title.
// Create it value-initialised (`CPlayEntry{}`, `std::make_unique<CPlayEntry>()`), which
// zero-fills it; only a reader that fills every byte may skip that.
struct CPlayEntry {
    std::int32_t flag;
    std::int16_t pri;
    std::int16_t grp;
    std::array<char, kFileField> file;
    std::array<char, kTitleField> title;

    // The text up to the first NUL (a damaged record may have none: then the whole field).
    std::string_view fileText() const;
    std::string_view titleText() const;
};
static_assert(sizeof(CPlayEntry) == kEntryRecord);

// Play mode bits.
enum PlayMode : std::int16_t {
    PM_ALL = 1,
    PM_GROUP = 2,
    PM_PRIORITY = 4,
    PM_REPEAT = 8,
    PM_RANDOM = 16,
};

// The 24-byte play state: mode, position in the play order, priority limit, group, and
// 16 reserved bytes kept as last read from a file.
struct PlayState {
    std::int16_t mode = 0;
    std::int16_t position = 0;
    std::int16_t pri = 0;
    std::int16_t grp = 0;
    std::array<std::uint8_t, 16> reserved{};

    static constexpr std::size_t kSize = 24;
    std::array<std::uint8_t, kSize> toBytes() const;
    static PlayState fromBytes(const std::array<std::uint8_t, kSize>& bytes);
    bool operator==(const PlayState&) const = default;
};

// An ordered list of owned entries. Entries move between lists (cut, insert) without
// being copied. The play state and the `first` marker are those of the table.
class CEntryArray {
public:
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    CPlayEntry& at(std::size_t i) { return *items_[i]; }
    const CPlayEntry& at(std::size_t i) const { return *items_[i]; }

    void append(std::unique_ptr<CPlayEntry> e) { items_.push_back(std::move(e)); }
    void insert(std::size_t i, std::unique_ptr<CPlayEntry> e);
    std::unique_ptr<CPlayEntry> take(std::size_t i);
    std::unique_ptr<CPlayEntry> takeLast();
    void clear() { items_.clear(); }
    void reserve(std::size_t n) { items_.reserve(n); }

    PlayState state;
    bool first = true;

private:
    std::vector<std::unique_ptr<CPlayEntry>> items_;
};

} // namespace orbelo::playtable
