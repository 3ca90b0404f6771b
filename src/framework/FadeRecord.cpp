/*
 * Tracks a fade as a direction plus a position in samples, from which the gain is computed. The
 * fade methods only set this state; `applyFadeRamp` advances it by one block at a time and, at the
 * end, either returns to steady or starts the requested fade-in.
 */
#include "framework/FadeRecord.h"

#include "support/GainRamp.h"

#include <algorithm>

void FadeRecord::setSampleRate(double sampleRate) {
    length_ = static_cast<int>(sampleRate * timeMs_ / 1000.0);
    position_ = std::min(position_, length_);
}

void FadeRecord::fadeOutAndIn() {
    fadeOut();
    // Set after `fadeOut`, which clears the request through `headFor`.
    fadeInRequested_ = true;
}

void FadeRecord::stop() {
    fadeInRequested_ = false;
    state_ = State::steady;
    position_ = 0;
}

void FadeRecord::headFor(State direction) {
    fadeInRequested_ = false;
    if (state_ == direction)
        return;
    // Mirrors the position so that the gain does not jump. With a length of 100, a fade-out at 30
    // has gain 0.7; reversed, it goes on at 70, where a fade-in also has 0.7.
    position_ = state_ == State::steady ? 0 : length_ - position_;
    state_ = direction;
}

float FadeRecord::processedGainAt(int position) const {
    const float remaining =
        std::max(0.0f, static_cast<float>(length_ - position) / static_cast<float>(length_));
    return state_ == State::fadingIn ? 1.0f - remaining : remaining;
}

bool FadeRecord::applyFadeRamp(juce::AudioBuffer<float>& processed,
                               const juce::AudioBuffer<float>* bypassed) {
    if (state_ == State::steady || length_ <= 0) {
        stop();
        return false;
    }

    const int numSamples = processed.getNumSamples();
    const float from = processedGainAt(position_);
    position_ += numSamples;
    const float to = processedGainAt(position_);
    const auto ramp = zelvo::GainRamp::between(from, to, numSamples);
    const auto complement = zelvo::GainRamp::between(1.0f - from, 1.0f - to, numSamples);

    for (int channel = 0; channel < processed.getNumChannels(); ++channel) {
        float* samples = processed.getWritePointer(channel);
        ramp.apply(samples, samples, numSamples);
        if (bypassed != nullptr && channel < bypassed->getNumChannels())
            complement.mix(bypassed->getReadPointer(channel), samples, numSamples);
    }
    return position_ <= length_ || finish();
}

bool FadeRecord::finish() {
    // Read first, because `stop` clears the request.
    const bool goesOn = fadeInRequested_;
    stop();
    if (goesOn)
        fadeIn();
    return goesOn;
}
