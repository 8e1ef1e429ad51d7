#pragma once
// Opening a file that the program is asked to read, without ever waiting on it.
//
// A path may name a FIFO, a device or a socket as easily as a file: a plain open() of a FIFO
// waits for a writer, forever, on whatever thread asked. These helpers open without blocking,
// look at what was opened (fstat) and refuse anything that is not a regular file before a
// single byte is read. A symbolic link to a regular file counts as one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbelo::base {

// The errno for a path that opened but is no regular file (a FIFO, a device, a socket).
// A folder gives EISDIR.
inline constexpr int kNotRegularFile = 22; // EINVAL

// Opens `path` for reading when it is a regular file. Returns the descriptor (close-on-exec,
// blocking reads as usual), or -1 with errno set: the open's own error (ENOENT, EACCES...),
// EISDIR for a folder, kNotRegularFile for anything else.
int openRegularFile(const std::string& path);

// Whether `path` names a regular file that can be opened for reading (opened and closed
// again, so permissions count too).
bool isReadableRegularFile(const std::string& path);

// Reads the whole regular file `path` into `out`. A file larger than `maxBytes` is refused
// (EFBIG) before any of it is read. Returns 0 or the errno of the failure; `out` is then
// empty.
int readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);
int readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);

} // namespace orbelo::base
