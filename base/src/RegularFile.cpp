/*
 * Opens a path only when, after following links, it names a regular file, and reads such files
 * whole up to a size cap. openRegularFile is the single gate: isReadableRegularFile and both
 * readRegularFile overloads go through it, so they refuse directories, FIFOs and devices alike.
 * Failures are errno values, with kNotRegularFile for anything that is neither a directory nor a
 * regular file.
 */
#include "orbelo/base/RegularFile.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::base {

int openRegularFile(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK: a FIFO without a writer opens at once instead of waiting for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = kNotRegularFile;
    else {
        // O_NONBLOCK was needed only for the open, so it is cleared and later reads on the
        // returned descriptor block as usual.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    // The refusal is saved first and errno is set after close, which could otherwise overwrite it.
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool isReadableRegularFile(const std::string& path) {
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace {

template <typename Bytes> int readWhole(const std::string& path, std::size_t maxBytes, Bytes& out) {
    out.clear();
    const int fd = openRegularFile(path);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // A file of exactly maxBytes passes: 13 bytes with a cap of 13 is read, with a cap of 12 it
    // gets EFBIG.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return EFBIG;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    int error = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break; // the file shrank while it was read
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (error != 0) {
        out.clear();
        return error;
    }
    // Trims to what was read, so a file that shrank meanwhile still succeeds with its shorter
    // contents.
    out.resize(got);
    return 0;
}

} // namespace

int readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    return readWhole(path, maxBytes, out);
}

int readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    return readWhole(path, maxBytes, out);
}

} // namespace orbelo::base
