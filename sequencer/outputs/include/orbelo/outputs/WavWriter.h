#pragma once
// Writes a 16-bit PCM WAV file safely (orbelo/base/AtomicSave.h): into a temporary file in
// the target's folder, every write checked, then flushed to disk and renamed over the target,
// whose mode and symbolic link are kept. Until commit() succeeds the target is untouched; a
// writer destroyed without commit() removes its temporary file.

#include "orbelo/base/AtomicSave.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace orbelo::out {

class WavWriter {
public:
    // Null on failure, with `error` set to the errno that stopped it. `ops` are the system
    // calls of the save (tests inject faults).
    static std::unique_ptr<WavWriter> create(const std::string& path, int sampleRate, int channels,
                                             int& error,
                                             const base::SaveOps& ops = base::SaveOps::system());
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Interleaved samples. False (and the writer is spoilt) on a failed write.
    bool write(std::span<const std::int16_t> samples);
    // Fills in the header, fsyncs, renames over the target and fsyncs the folder.
    // False on any failure; the old target, if any, is then left as it was.
    bool commit();
    // errno of the first failure, 0 if none.
    int error() const { return error_; }
    std::uint64_t frames() const { return dataBytes_ / (2u * channels_); }

private:
    WavWriter() = default;
    bool writeAll(const void* data, std::size_t size);
    bool fail(int err);

    std::unique_ptr<base::AtomicFile> file_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::uint64_t dataBytes_ = 0;
    int error_ = 0;
};

} // namespace orbelo::out
