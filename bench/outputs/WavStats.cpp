// orbelo_wav_stats: level figures of 16-bit PCM or 32-bit float WAV files, one
// tab-separated line a file:
//   file  frames  clipped  clipped_%  peak_dBFS  rms_dBFS  loudness_LUFS
// clipped: 16-bit samples at full scale (|s| >= 32767), where a renderer clamps what it cannot
// represent; float samples that 16 bits could not hold (|x| > 32767/32768). Loudness is the
// integrated loudness of ITU-R BS.1770 (K-weighting, 400 ms blocks with 75 % overlap, absolute gate
// at -70 LUFS, relative gate 10 LU below).
//   orbelo_wav_stats FILE.wav...

#include "orbelo/outputs/Loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Decoded file: sample rate, channel count and interleaved samples scaled so full scale is 1.
struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<double> samples; // interleaved, full scale 1
};

// Builds a little-endian value byte by byte, so host order does not matter; the top byte is
// widened to 32 bits before the shift by 24 so it cannot land in an int's sign bit. Example: bytes
// 44 AC 00 00 give 44100.
std::uint32_t le32(const char* p) {
    return static_cast<std::uint8_t>(p[0]) | static_cast<std::uint8_t>(p[1]) << 8 |
           static_cast<std::uint8_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[3])) << 24;
}

bool readWav(const std::string& path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory; a file that cannot be opened yields no bytes and fails
    // the size check below.
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    int bits = 0;
    int format = 0; // 1 PCM, 3 IEEE float
    std::size_t data = 0, dataSize = 0;
    // Walks the chunks after the 12-byte RIFF header, each a 4-byte id plus a 4-byte size, until
    // fewer than 8 bytes remain for a header.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const char* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        // Clamps the declared size to the bytes actually present, so a truncated data chunk is
        // read up to the end of the file.
        const std::size_t available = std::min(size, bytes.size() - body);
        // Offsets count from the chunk start, so the body starts at 8: format tag at body 0,
        // channels at body 2, rate at body 4, bits per sample at body 14; 16 body bytes cover them
        // all.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            wav.channels =
                static_cast<std::uint8_t>(chunk[10]) | static_cast<std::uint8_t>(chunk[11]) << 8;
            wav.rate = static_cast<int>(le32(chunk + 12));
            format = static_cast<std::uint8_t>(chunk[8]) | static_cast<std::uint8_t>(chunk[9]) << 8;
            // In the extensible layout the sub-format GUID starts at body offset 24, and its first
            // two bytes carry the real tag (1 or 3).
            if (format == 0xFFFE && available >= 40) { // extensible: the sub-format's tag
                format = static_cast<std::uint8_t>(chunk[32]) | static_cast<std::uint8_t>(chunk[33])
                                                                    << 8;
            }
            bits = static_cast<std::uint8_t>(chunk[22]) | static_cast<std::uint8_t>(chunk[23]) << 8;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = body;
            dataSize = available;
        }
        // Chunks are padded to even length: a size of 3 puts the next chunk at body + 4.
        at = body + size + (size & 1);
    }
    // A missing fmt chunk leaves channels at 0 and is rejected here.
    if (wav.channels <= 0 || wav.rate <= 0) {
        return false;
    }
    // Any other format or depth, such as 24-bit PCM, falls through to false. For 16-bit, -32768
    // maps to -1.0 and 32767 to about 0.99997.
    if (format == 1 && bits == 16) {
        for (std::size_t i = 0; i + 2 <= dataSize; i += 2) {
            std::int16_t s;
            std::memcpy(&s, bytes.data() + data + i, 2);
            wav.samples.push_back(s / 32768.0);
        }
        return true;
    }
    if (format == 3 && bits == 32) {
        for (std::size_t i = 0; i + 4 <= dataSize; i += 4) {
            float f;
            std::memcpy(&f, bytes.data() + data + i, 4);
            wav.samples.push_back(f);
        }
        return true;
    }
    return false;
}

// All whole frames go to the meter in one call; a trailing partial frame is left out.
double integratedLoudness(const Wav& wav) {
    orbelo::out::LoudnessMeter meter(wav.rate, wav.channels);
    meter.add(wav.samples.data(), wav.samples.size() / static_cast<std::size_t>(wav.channels));
    return meter.integrated();
}

} // namespace

int main(int argc, char** argv) {
    // Counts unreadable files; any such file makes the exit status 1, but the remaining files are
    // still measured.
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        Wav wav;
        if (!readWav(argv[i], wav)) {
            std::fprintf(stderr, "orbelo_wav_stats: %s is not a 16-bit or float WAV file\n",
                         argv[i]);
            ++failed;
            continue;
        }
        std::int64_t clipped = 0;
        double peak = 0;
        double squares = 0;
        for (double x : wav.samples) {
            const double a = std::fabs(x);
            // The bool adds 0 or 1. The threshold is 16-bit 32767 after scaling, so both 32767 and
            // -32768 count.
            clipped += a >= 32767.0 / 32768.0;
            peak = std::max(peak, a);
            squares += x * x;
        }
        const auto n = static_cast<double>(wav.samples.size());
        // RMS is taken over all channels' samples together; an empty data chunk gives 0, printed
        // as -inf dBFS.
        const double rms = n > 0 ? std::sqrt(squares / n) : 0.0;
        // Frames are samples divided by channels, so 88200 stereo samples give 44100. A peak of
        // 0.5 prints -6.02 dBFS.
        std::printf("%s\t%zu\t%lld\t%.4f\t%.2f\t%.2f\t%.2f\n", argv[i],
                    wav.samples.size() / static_cast<std::size_t>(wav.channels),
                    static_cast<long long>(clipped),
                    n > 0 ? 100.0 * static_cast<double>(clipped) / n : 0.0,
                    peak > 0 ? 20 * std::log10(peak) : -INFINITY,
                    rms > 0 ? 20 * std::log10(rms) : -INFINITY, integratedLoudness(wav));
    }
    return failed ? 1 : 0;
}
