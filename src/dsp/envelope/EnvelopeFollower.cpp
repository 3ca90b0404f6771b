/*
 * Tracks amplitude with follow, or smooths the waveform itself with slew. In follow, the loudest
 * channel's magnitude passes through the peak hold, gets the floor added, falls no faster than the
 * release allows, and is last smoothed by the attack. Both methods continue from output_ across
 * blocks, so a call to one shifts the starting point of the other.
 */
#include "dsp/envelope/EnvelopeFollower.h"

#include "support/Simd.h"

#include <algorithm>
#include <cmath>

using zelvo::simd::Float4;

void EnvelopeFollower::setSampleRate(float sampleRate) {
    sampleRate_ = sampleRate;
    setAttack(attackMs_);
    setRelease(releaseMs_);
    setHold(holdMs_);
}

void EnvelopeFollower::setAttack(float timeMs) {
    attackMs_ = timeMs;
    attack_ = zelvo::onePoleCoefficient(timeMs, sampleRate_);
}

void EnvelopeFollower::setRelease(float timeMs) {
    releaseMs_ = timeMs;
    release_ = zelvo::onePoleCoefficient(timeMs, sampleRate_);
}

void EnvelopeFollower::setHold(float timeMs) {
    holdMs_ = timeMs;
    hold_ = {.length = zelvo::ticksIn(timeMs, sampleRate_)};
}

void EnvelopeFollower::recover() {
    if (std::isfinite(output_))
        return;
    // Replaces the hold state, as the held peak may be infinite too.
    setHold(holdMs_);
    released_ = output_ = 0.0f;
}

void EnvelopeFollower::follow(const float* const* channels, int numChannels, int start, int numSamples,
                              float* envelope) {
    // Cleared before the channels are read, so the envelope must not overlap them.
    std::fill_n(envelope, numSamples, 0.0f);
    const auto louder = [](Float4 peak, Float4 sample) { return xsimd::max(peak, xsimd::abs(sample)); };
    for (int c = 0; c < numChannels; ++c)
        zelvo::simd::transform(louder, envelope, numSamples, envelope, channels[c] + start);

    // A copy cannot alias the envelope, so it stays in registers.
    EnvelopeFollower state = *this;
    for (int i = 0; i < numSamples; ++i) {
        const float level = state.floor_ + state.hold_.next(envelope[i]);
        // The maximum lets rises through at once. With a release of 0.1 and a level of 0, 1 falls
        // to 0.9 and then 0.81.
        state.released_ = std::max(level, state.released_ + state.release_ * (level - state.released_));
        state.output_ += state.attack_ * (state.released_ - state.output_);
        envelope[i] = state.output_;
    }
    *this = state;
}

void EnvelopeFollower::slew(const float* input, float* output, int numSamples) {
    float smoothed = output_;
    for (int i = 0; i < numSamples; ++i) {
        smoothed += (input[i] >= smoothed ? attack_ : release_) * (input[i] - smoothed);
        output[i] = smoothed;
    }
    output_ = smoothed;
}
