// Arbitrary bytes as a data file: Read, then (when it succeeds) the play order calls and a
// Write that must give back a file Read accepts again.

#include "orbelo/playtable/PlayTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

using namespace orbelo::playtable;

namespace {
// Memory-backed when the machine has it: the run is about files, not disks.
std::string tempPath(const char* tag) {
    static const std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return folder + "/fuzz-obx-" + std::to_string(::getpid()) + tag;
}

bool writeAll(const std::string& path, const std::uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string in = tempPath(".in");
    if (!writeAll(in, data, size))
        return 0;
    PlayTable t;
    const int r = t.Read(in);
    if (r == kOk) {
        for (int i = 0; i < 8; ++i)
            t.GetPlayFname(static_cast<std::int16_t>(i % 3 != 0));
        for (std::int16_t i = -1; i <= t.GetSize() && i < 4; ++i) {
            t.GetFile(i);
            t.Cut(i);
            t.Insert(i);
        }
        t.SetPlayMode(static_cast<std::int16_t>(PM_RANDOM | PM_REPEAT | (data[0] & 7)), 1, 1);
        for (int i = 0; i < 8; ++i)
            t.GetPlayIndex(static_cast<std::int16_t>(i & 1));
        const std::string out = tempPath(".out");
        // Syncing to disk proves nothing here and would slow the run down a hundredfold.
        WriteOps ops = WriteOps::system();
        ops.fsync = [](int) { return 0; };
        if (t.Write(out, ops) != kOk)
            std::abort();
        PlayTable again;
        if (again.Read(out) != kOk || again.GetSize() != t.GetSize())
            std::abort();
        ::unlink(out.c_str());
    }
    ::unlink(in.c_str());
    return 0;
}
