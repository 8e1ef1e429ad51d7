#include "orbelo/outputs/Limiter.h"

#include <algorithm>
#include <cmath>

namespace orbelo::out {

namespace {

// Below this the reduction is taken as none: -120 dB, far under the 16-bit floor, and it
// lets the gain come back to exactly 1 instead of approaching it for ever.
constexpr float kNoReduction = 1e-6f;

} // namespace

Limiter::Limiter(int lookahead, float ceiling, double releaseSeconds, double sampleRate)
    : lookahead_(std::max(1, lookahead)), ceiling_(ceiling), releaseSeconds_(releaseSeconds),
      delayLeft_(static_cast<std::size_t>(lookahead_), 0.0f),
      delayRight_(static_cast<std::size_t>(lookahead_), 0.0f),
      reduction_(static_cast<std::size_t>(lookahead_), 0.0f),
      holds_(static_cast<std::size_t>(lookahead_) + 1) {
    setSampleRate(sampleRate);
}

void Limiter::setSampleRate(double sampleRate) {
    release_ = sampleRate > 0 && releaseSeconds_ > 0
                   ? 1.0 - std::exp(-1.0 / (releaseSeconds_ * sampleRate))
                   : 1.0;
}

float Limiter::takeLowestGain() {
    const float g = lowest_;
    lowest_ = 1;
    return g;
}

void Limiter::process(float* left, float* right, int frames) {
    const int capacity = lookahead_ + 1;
    const auto window = static_cast<double>(lookahead_);
    float lowest = lowest_;
    for (int i = 0; i < frames; ++i) {
        const float l = left[i];
        const float r = right[i];
        const float level = std::max(std::fabs(l), std::fabs(r));
        const float needed = level > ceiling_ ? ceiling_ / level : 1.0f;

        // The window's minimum of the needed gain: drop larger gains from the back (they
        // can never be the minimum again), then the front once it has left the window.
        const auto wrap = [capacity](int i) { return i >= capacity ? i - capacity : i; };
        while (holdCount_ > 0 &&
               holds_[static_cast<std::size_t>(wrap(holdFront_ + holdCount_ - 1))].gain >= needed) {
            --holdCount_;
        }
        holds_[static_cast<std::size_t>(wrap(holdFront_ + holdCount_))] = {frame_, needed};
        ++holdCount_;
        if (holds_[static_cast<std::size_t>(holdFront_)].frame < frame_ - lookahead_) {
            holdFront_ = wrap(holdFront_ + 1);
            --holdCount_;
        }
        const float held = holds_[static_cast<std::size_t>(holdFront_)].gain;
        ++frame_;

        // Down at once, back up slowly; never above the held minimum. In double: in float
        // the last steps towards 1 would round away and the gain would never get back.
        envelope_ = std::min(static_cast<double>(held), envelope_ + (1.0 - envelope_) * release_);
        auto reduction = static_cast<float>(1.0 - envelope_);
        if (reduction < kNoReduction) {
            reduction = 0;
            envelope_ = std::max(envelope_, static_cast<double>(held));
        }

        // Moving average of the reduction over the window.
        const auto slot = static_cast<std::size_t>(at_);
        const float leaving = reduction_[slot];
        reducedFrames_ += (reduction > 0) - (leaving > 0);
        reductionSum_ += static_cast<double>(reduction) - static_cast<double>(leaving);
        if (reducedFrames_ == 0) {
            reductionSum_ = 0; // no rounding residue: unity gain is exactly 1
        }
        reduction_[slot] = reduction;
        const auto gain = static_cast<float>(1.0 - reductionSum_ / window);
        lowest = std::min(lowest, gain);

        // The delayed frame with the gain; the clamp only guards against rounding.
        const float outLeft = delayLeft_[slot] * gain;
        const float outRight = delayRight_[slot] * gain;
        delayLeft_[slot] = l;
        delayRight_[slot] = r;
        left[i] = std::clamp(outLeft, -ceiling_, ceiling_);
        right[i] = std::clamp(outRight, -ceiling_, ceiling_);
        at_ = at_ + 1 == lookahead_ ? 0 : at_ + 1;
    }
    lowest_ = lowest;
}

} // namespace orbelo::out
