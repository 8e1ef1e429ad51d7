/*
 * Streams 16-bit PCM samples into a WAV file through base::AtomicFile. create writes a 44-byte
 * header with a data size of zero, write appends raw samples and counts their bytes, and commit
 * rewrites the header at offset 0 with the final count before committing the file. The first error
 * is kept in error_, and every later write or commit then returns false without touching the file.
 */
#include "orbelo/outputs/WavWriter.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace orbelo::out {

namespace {

// Writes the low 16 bits of v least-significant byte first, e.g. 0x1234 becomes the bytes 34 12.
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Little-endian 32-bit value made of two little-endian halves, the low half first.
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// The RIFF size at offset 4 is 36 + dataBytes because it counts everything after its own 8 bytes.
// Byte rate and block align assume 2 bytes per sample: 44100 Hz stereo gives 176400 bytes per
// second and a block of 4.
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

} // namespace

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, int sampleRate, int channels,
                                             int& error, const base::SaveOps& ops) {
    std::unique_ptr<WavWriter> w(new WavWriter);
    w->sampleRate_ = sampleRate;
    w->channels_ = channels;
    w->file_ = std::make_unique<base::AtomicFile>(path, ops);
    const auto h = header(sampleRate, channels, 0);
    // Only the placeholder header is written here, so a failure can only come from the file; error
    // then carries the stored errno and no writer is returned.
    if (!w->writeAll(h.data(), h.size())) {
        error = w->error_;
        return nullptr;
    }
    error = 0;
    return w;
}

// Dropped without a commit, the file removes its temporary file.
WavWriter::~WavWriter() = default;

// Keeps only the first error, and turns a zero code into EIO so error_ stays nonzero and blocks
// later calls; it always returns false so callers can return it directly.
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
    // fail runs only when the write returns false, and records the file's own error code.
    return file_->write(data, size) || fail(file_->status().error);
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
    // The file is little-endian, as is every machine this runs on.
    static_assert(std::endian::native == std::endian::little);
    // Checked before writing, so a refused span writes nothing; the 36-byte margin keeps 36 +
    // dataBytes_ within the 32-bit RIFF size field.
    if (dataBytes_ + samples.size_bytes() > 0xFFFFFFFFu - 36) {
        return fail(EFBIG); // beyond what a RIFF size field can say
    }
    if (!writeAll(samples.data(), samples.size_bytes())) {
        return false;
    }
    // Counted only after a successful write, so the final header matches the bytes actually in the
    // file.
    dataBytes_ += samples.size_bytes();
    return true;
}

bool WavWriter::commit() {
    if (error_) {
        return false;
    }
    // The cast cannot truncate, since write keeps dataBytes_ at most 0xFFFFFFFF - 36.
    const auto h = header(sampleRate_, channels_, static_cast<std::uint32_t>(dataBytes_));
    if (!file_->writeAt(0, h.data(), h.size())) {
        return fail(file_->status().error);
    }
    const base::SaveResult r = file_->commit();
    return r.ok() || fail(r.error);
}

} // namespace orbelo::out
