/*
 * Takes blocks from the host's rate to the processors' rate and back in place, through one halving
 * step a channel for a factor of 2 and two for a factor of 4. After `setup`, each block goes
 * through `convertDown`, the processors and `convertUp`, with the same buffer length both ways.
 * `convertUp` runs the steps in reverse order and needs the high band that `convertDown` left in
 * the same stages.
 */
#include "engine/RateConverter.h"

#include <algorithm>
#include <cstdint>

namespace {

/// What a final step adds on the way down and up, in samples at twice the processing rate.
constexpr int kFinalStepDelay = 47;

} // namespace

int getProcessingRate(int hostRate) {
    for (const int rate : {44100, 48000})
        if (hostRate == rate || hostRate == 2 * rate || hostRate == 4 * rate)
            return rate;
    return 0;
}

void RateConverter::setup(int hostRate, int processingRate, int hostBlockLength, int numInputChannels,
                          int numOutputChannels) {
    // `factor_` stays 0 until the last line, so an allocation that throws leaves the converter
    // inactive. The latency goes back to 0 as well, so `setChainLatency` must follow this call.
    deactivate();
    firstSteps_.clear();
    finalSteps_.clear();
    const int factor = hostRate / processingRate;
    // Both directions share a channel's stages, hence the larger of the two channel counts.
    for (int channel = 0; channel < std::max(numInputChannels, numOutputChannels); ++channel) {
        finalSteps_.emplace_back(finalDesign_, hostBlockLength);
        if (factor > 2)
            firstSteps_.emplace_back(firstDesign_, hostBlockLength);
    }
    chainLatency_ = 0;
    factor_ = factor;
}

void RateConverter::convertDown(juce::AudioBuffer<float>& buffer) {
    if (factor_ == 0)
        return;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel) {
        float* samples = buffer.getWritePointer(channel);
        int count = buffer.getNumSamples();
        // With a chain latency of 10 frames, the first step's low band returns 47 + 2 * 10 = 67
        // samples late.
        if (factor_ > 2) {
            // Counted modulo 2^32, as the stage counts it, for it wraps within the delay line anyway.
            const auto firstStepDelay =
                static_cast<int>(kFinalStepDelay + 2 * static_cast<std::uint32_t>(chainLatency_));
            firstSteps_[channel].decimateStep(samples, count, firstStepDelay);
            count /= 2;
        }
        finalSteps_[channel].decimateStep(samples, count, chainLatency_);
    }
}

void RateConverter::convertUp(juce::AudioBuffer<float>& buffer) {
    if (factor_ == 0)
        return;
    const int count = buffer.getNumSamples();
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel) {
        float* samples = buffer.getWritePointer(channel);
        // For 512 host frames at a factor of 4, 128 samples become 256 here and 512 in the first
        // step.
        finalSteps_[channel].interpolateStep(samples, factor_ > 2 ? count / 2 : count);
        if (factor_ > 2)
            firstSteps_[channel].interpolateStep(samples, count);
    }
}

void RateConverter::reset() {
    for (RateConverterStage& stage : firstSteps_)
        stage.reset();
    for (RateConverterStage& stage : finalSteps_)
        stage.reset();
}
