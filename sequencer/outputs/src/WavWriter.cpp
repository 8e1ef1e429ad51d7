#include "orbelo/outputs/WavWriter.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::out {

namespace {

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

std::array<std::uint8_t, 44> header(int rate, int channels, std::uint32_t dataBytes) {
    std::array<std::uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1); // PCM
    put16(h.data() + 22, static_cast<std::uint32_t>(channels));
    put32(h.data() + 24, static_cast<std::uint32_t>(rate));
    put32(h.data() + 28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(h.data() + 32, static_cast<std::uint32_t>(channels * 2));
    put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, int sampleRate, int channels,
                                             int& error) {
    std::unique_ptr<WavWriter> w(new WavWriter);
    w->path_ = path;
    w->sampleRate_ = sampleRate;
    w->channels_ = channels;
    std::string temp = folderOf(path) + "/.orbelo-render-XXXXXX";
    w->fd_ = ::mkstemp(temp.data());
    if (w->fd_ < 0) {
        error = errno;
        return nullptr;
    }
    w->tempPath_ = temp;
    ::fchmod(w->fd_, 0644);
    const auto h = header(sampleRate, channels, 0);
    if (!w->writeAll(h.data(), h.size())) {
        error = w->error_;
        return nullptr;
    }
    error = 0;
    return w;
}

WavWriter::~WavWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
    }
}

bool WavWriter::fail(int err) {
    if (error_ == 0) {
        error_ = err ? err : EIO;
    }
    return false;
}

bool WavWriter::writeAll(const void* data, std::size_t size) {
    if (error_) {
        return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        if (n == 0) {
            return fail(ENOSPC);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
    // The file is little-endian, as is every machine this runs on.
    static_assert(std::endian::native == std::endian::little);
    if (dataBytes_ + samples.size_bytes() > 0xFFFFFFFFu - 36) {
        return fail(EFBIG); // beyond what a RIFF size field can say
    }
    if (!writeAll(samples.data(), samples.size_bytes())) {
        return false;
    }
    dataBytes_ += samples.size_bytes();
    return true;
}

bool WavWriter::commit() {
    if (error_ || fd_ < 0) {
        return false;
    }
    const auto h = header(sampleRate_, channels_, static_cast<std::uint32_t>(dataBytes_));
    if (::pwrite(fd_, h.data(), h.size(), 0) != static_cast<ssize_t>(h.size())) {
        return fail(errno);
    }
    if (::fsync(fd_) != 0) {
        return fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        return fail(errno);
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        return fail(errno);
    }
    committed_ = true;
    const int dir = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace orbelo::out
