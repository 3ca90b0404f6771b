/*
 * Delays audio through one linear buffer per channel, which is shifted after each pass instead of
 * being read in a circle. Parameter and state changes only update the reported latency; the delay,
 * gain and polarity are read afresh in each block.
 */
#include "effects/delay/DelayProcessor.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kMinGain = 0.0001f;     // -80 dB
constexpr float kMaxGain = 3.98107195f; // +12 dB

} // namespace

DelayProcessor::DelayProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : ZelvoPluginProcessor(assets, "Delay", 2, 0) {
    if (buildIndex)
        buildParameterIndex();
}

void DelayProcessor::declareParams() {
    addIntParam(kSamplesToDelay, "samples2delay", delaySamples_, 0, kMaxDelaySamples);
    addBoolParam(kEnabled, "enabled", enabled_);
    addBoolParam(kReportLatency, "reportLatency", reportsLatency_);
    addLogFloatParam(kGain, "gain", gain_, kMinGain, kMaxGain);
    addBoolParam(kInvertPhase, "invertPhase", invertsPhase_);
}

void DelayProcessor::updateLatency() {
    setLatencySamples(isActive() && reportsLatency_ ? delaySamples_ : 0);
}

void DelayProcessor::prepareToPlay(double, int maxBlockLength) {
    // Room for the longest delay plus a block, so a new delay needs no allocation.
    line_.setSize(getTotalNumInputChannels(), std::max(maxBlockLength, 1) + kMaxDelaySamples);
    line_.clear();
    updateLatency();
}

void DelayProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    if (!isActive())
        return;
    // After releaseResources `line_` has no channels, so nothing is delayed, but the gain still
    // applies.
    for (int channel = 0; channel < std::min(line_.getNumChannels(), buffer.getNumChannels()); ++channel)
        delay(buffer.getWritePointer(channel), buffer.getNumSamples(), line_.getWritePointer(channel));
    buffer.applyGain(invertsPhase_ ? -gain_ : gain_);
}

void DelayProcessor::delay(float* samples, int numSamples, float* line) const {
    const int room = line_.getNumSamples() - delaySamples_;
    // With a delay of 3 and a block of 4, the line holds p0 p1 p2 s0 s1 s2 s3: p0 p1 p2 s0 are
    // played, and s1 s2 s3 move to the front. Blocks longer than `room` take several passes.
    for (int done = 0; done < numSamples; done += room) {
        const int count = std::min(room, numSamples - done);
        std::copy_n(samples + done, count, line + delaySamples_);
        std::copy_n(line, count, samples + done);
        // The ranges overlap when `count` is below the delay, hence memmove.
        std::memmove(line, line + count, static_cast<size_t>(delaySamples_) * sizeof(float));
    }
}
