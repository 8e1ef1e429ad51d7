#include "DemoList.h"

#include "orbelo/playtable/PlayTable.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::demo {

namespace fs = std::filesystem;

std::string writeFileSafely(const std::string& path, const Bytes& data) {
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return path + ": " + std::strerror(errno);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            const int e = w < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(tmp.c_str());
            return path + ": " + std::strerror(e);
        }
        done += static_cast<std::size_t>(w);
    }
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return path + ": " + std::strerror(e);
    }
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        return path + ": " + std::strerror(e);
    }
    const std::string dir = fs::path(path).parent_path().string();
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

WriteResult writeDemo(const std::string& folder, const std::vector<Piece>& pieces) {
    WriteResult out;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        out.error = folder + ": " + ec.message();
        return out;
    }
    const fs::path dir = fs::absolute(folder, ec).lexically_normal();
    if (ec) {
        out.error = folder + ": " + ec.message();
        return out;
    }

    playtable::PlayTable table;
    for (const Piece& piece : pieces) {
        const Rendered r = renderPiece(piece);
        if (!r.error.empty()) {
            out.error = piece.file + ": " + r.error;
            return out;
        }
        const std::string path = (dir / piece.file).string();
        if (std::string e = writeFileSafely(path, r.midi); !e.empty()) {
            out.error = e;
            return out;
        }
        out.midiPaths.push_back(path);
        if (table.AddFile(path, 0, piece.priority, piece.group) != playtable::kOk ||
            table.SetTitle(static_cast<std::int16_t>(table.GetSize() - 1), piece.title) !=
                playtable::kOk) {
            out.error = path + ": the play list cannot hold this entry";
            return out;
        }
    }
    table.SetPlayMode(playtable::PM_ALL, 0, 0);
    table.ResetPlayMode();
    out.listPath = (dir / kDemoListName).string();
    if (const auto r = table.Write(out.listPath); r != playtable::kOk) {
        out.error =
            out.listPath + ": the play list could not be written (code " + std::to_string(r) + ")";
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace orbelo::demo
