/*
 * Measures integrated loudness: each channel passes through a shelf and then a high-pass biquad,
 * and the squared outputs of all channels are summed and averaged into 100 ms steps. integrated()
 * forms overlapping 400 ms blocks from the steps and averages them through an absolute and then a
 * relative gate. The add overloads differ only in the scale that maps samples to full scale.
 */
#include "orbelo/outputs/Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orbelo::out {

// One step is a tenth of a second, at least one frame: 4800 frames at 48 kHz.
LoudnessMeter::LoudnessMeter(double sampleRate, int channels)
    : channels_(channels > 0 ? channels : 1),
      stepFrames_(static_cast<std::size_t>(std::max(1.0, std::round(sampleRate / 10)))) {
    // The standard gives the coefficients at 48 kHz; these are the analogue designs that
    // reproduce them, brought to any rate by the bilinear transform.
    const double pi = std::numbers::pi;
    Biquad shelf;
    {
        const double g = 3.999843853973347, q = 0.7071752369554196, fc = 1681.974450955533;
        // Pre-warped frequency for the bilinear transform; each filter is divided by a0 so its
        // difference equation has no leading coefficient.
        const double k = std::tan(pi * fc / sampleRate);
        const double vh = std::pow(10.0, g / 20), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2 * (k * k - 1) / a0;
        shelf.a2 = (1 - k / q + k * k) / a0;
    }
    Biquad highPass;
    {
        const double q = 0.5003270373238773, fc = 38.13547087602444;
        const double k = std::tan(pi * fc / sampleRate);
        const double a0 = 1 + k / q + k * k;
        highPass.b0 = 1;
        highPass.b1 = -2;
        highPass.b2 = 1;
        highPass.a1 = 2 * (k * k - 1) / a0;
        highPass.a2 = (1 - k / q + k * k) / a0;
    }
    // Each channel gets its own copy, so filter state is never shared between channels.
    shelf_.assign(static_cast<std::size_t>(channels_), shelf);
    highPass_.assign(static_cast<std::size_t>(channels_), highPass);
}

template <typename Sample>
void LoudnessMeter::addFrames(const Sample* in, std::size_t frames, double fullScale) {
    const auto channels = static_cast<std::size_t>(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            const double x = static_cast<double>(in[f * channels + c]) / fullScale;
            const double y = highPass_[c].step(shelf_[c].step(x));
            stepSum_ += y * y;
        }
        // A step is pushed only when full; frames of an unfinished step stay in stepSum_ and are
        // not counted by integrated().
        if (++stepAt_ == stepFrames_) {
            steps_.push_back(stepSum_ / static_cast<double>(stepFrames_));
            stepSum_ = 0;
            stepAt_ = 0;
        }
    }
}

void LoudnessMeter::add(const double* interleaved, std::size_t frames) {
    addFrames(interleaved, frames, 1.0);
}
void LoudnessMeter::add(const float* interleaved, std::size_t frames) {
    addFrames(interleaved, frames, 1.0);
}
void LoudnessMeter::add(const std::int16_t* interleaved, std::size_t frames) {
    addFrames(interleaved, frames, 32768.0);
}

double LoudnessMeter::integrated() const {
    std::vector<double> blocks; // 400 ms blocks, 100 ms apart
    // Fewer than four steps give no block, and the result is minus infinity.
    for (std::size_t i = 0; i + 4 <= steps_.size(); ++i) {
        blocks.push_back((steps_[i] + steps_[i + 1] + steps_[i + 2] + steps_[i + 3]) / 4);
    }
    const auto lufs = [](double meanSquare) { return -0.691 + 10 * std::log10(meanSquare); };
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double b : blocks) {
            // Silent blocks are skipped, since the logarithm of zero is undefined.
            if (b > 0 && lufs(b) > gate) {
                sum += b;
                ++n;
            }
        }
        return n ? sum / n : 0.0;
    };
    const double absolute = gatedMean(-70);
    if (absolute <= 0) {
        return -std::numeric_limits<double>::infinity();
    }
    // Example: if the blocks above -70 average -20 LUFS, only blocks above -30 count in the final
    // mean.
    const double relative = gatedMean(lufs(absolute) - 10);
    return relative > 0 ? lufs(relative) : -std::numeric_limits<double>::infinity();
}

double dbToGain(double db) {
    return std::pow(10.0, db / 20);
}
double gainToDb(double gain) {
    return gain > 0 ? 20 * std::log10(gain) : -std::numeric_limits<double>::infinity();
}

} // namespace orbelo::out
