#pragma once
// Integrated loudness of ITU-R BS.1770: K-weighting (a high shelf of +4 dB above ~1.7 kHz and
// a high pass at ~38 Hz, designed for any sample rate), 400 ms blocks 100 ms apart, an
// absolute gate at -70 LUFS and a relative gate 10 LU below the loudness of what passed it.
// The measurement runs as the audio comes, in memory of one number per 100 ms.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbelo::out {

class LoudnessMeter {
public:
    // `channels` of interleaved audio at `sampleRate` frames a second; every channel weighs 1
    // (left, right, centre: the standard's weights for the front channels).
    LoudnessMeter(double sampleRate, int channels);

    // Interleaved frames, full scale 1.0 (16-bit: full scale 32768).
    void add(const double* interleaved, std::size_t frames);
    void add(const float* interleaved, std::size_t frames);
    void add(const std::int16_t* interleaved, std::size_t frames);

    // LUFS of what was added; -infinity when nothing passed the gates (silence, or less than
    // one 400 ms block).
    double integrated() const;

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double step(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    template <typename Sample>
    void addFrames(const Sample* interleaved, std::size_t frames, double fullScale);

    int channels_;
    std::size_t stepFrames_;
    std::vector<Biquad> shelf_;    // per channel
    std::vector<Biquad> highPass_; // per channel
    double stepSum_ = 0;           // squares of the current 100 ms step, all channels
    std::size_t stepAt_ = 0;       // frames into the current step
    std::vector<double> steps_;    // mean square of each whole step
};

// Decibels of a loudness or level difference as a linear amplitude factor, and back.
double dbToGain(double db);
double gainToDb(double gain);

} // namespace orbelo::out
