#pragma once
// A look-ahead peak limiter for the synthesizer's stereo output: no sample leaves above the
// ceiling, and a signal that stays below it passes unchanged, only delayed.
//
// The gain is the same for both channels (an image does not wander when one side peaks). It
// is found in three steps per frame: the gain each frame needs alone, its minimum over the
// look-ahead window (so the gain is down before the peak arrives), a release back towards 1,
// and a moving average over the look-ahead window (so the gain moves without a step). Each
// averaged value is at most what the delayed frame needs, so the ceiling holds exactly; the
// gain never jumps, so the limiter adds no click.
//
// All memory is taken at construction: process() neither allocates nor locks and runs in
// constant time per frame, fit for the audio thread.

#include <cstdint>
#include <vector>

namespace orbelo::out {

class Limiter {
public:
    // `lookahead` frames of delay and attack (at least 1); `ceiling` as a linear fraction of
    // full scale; `releaseSeconds` the time constant of the return to unity gain.
    Limiter(int lookahead, float ceiling, double releaseSeconds, double sampleRate);

    // Limits `frames` frames in place; the output lags the input by latency() frames.
    void process(float* left, float* right, int frames);

    void setSampleRate(double sampleRate);
    int latency() const { return lookahead_; }
    float ceiling() const { return ceiling_; }
    // Smallest gain applied since the last call (1: the signal was never touched).
    float takeLowestGain();

private:
    struct Hold {
        std::int64_t frame;
        float gain;
    };

    int lookahead_;
    float ceiling_;
    double releaseSeconds_;
    double release_ = 0; // share of the distance to unity gain recovered per frame

    // Delay line of the input.
    std::vector<float> delayLeft_;
    std::vector<float> delayRight_;
    // Moving average of the gain reduction (1 - gain) over the look-ahead window.
    std::vector<float> reduction_;
    double reductionSum_ = 0;
    int reducedFrames_ = 0; // frames in the window with a reduction: none means unity exactly
    int at_ = 0;            // position in the delay line and the average's window
    // Monotonic queue of the needed gains in the window (rising from the front): its front is
    // the window's minimum. A ring of lookahead + 1 entries.
    std::vector<Hold> holds_;
    int holdFront_ = 0;
    int holdCount_ = 0;
    std::int64_t frame_ = 0;
    double envelope_ = 1; // held minimum with release
    float lowest_ = 1;
};

} // namespace orbelo::out
