/*
 * Fades all channels in or out along an exponential curve, by multiplying the gain with a constant
 * factor for each frame. startFade sets up the factor and the number of steps, and processBlock
 * uses them up over as many blocks as it takes, then holds the gain. Fades are started by
 * doFadeIn, doFadeOut or the trigger parameter.
 */
#include "effects/fade/FadePluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFloorGain = 0.0001; // -80 dB
constexpr float kMaxTriggerTimeMs = 10000.0f;
// 2 to the power of 62, which still fits the 64-bit step counter.
constexpr double kMaxSteps = 0x1p62;

// A fade out ends at 0.0001, as a product cannot reach 0; this turns it into silence, and removes
// rounding errors near 1.
double restingGain(double gain) {
    if (gain > 0.9)
        return 1.0;
    return gain < 0.1 ? 0.0 : gain;
}

} // namespace

FadePluginProcessor::FadePluginProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : ZelvoPluginProcessor(assets, getTypeName(), 2, 0) {
    if (buildIndex)
        buildParameterIndex();
}

void FadePluginProcessor::declareParams() {
    constexpr PluginParameters::ParamOptions kCommand{.stored = Stored::nowhere};
    addBoolParam(kFadeInOut, "fadeInOut", triggerFadesIn_, kCommand);
    addFloatParam(kFadeTime, "fadeTime", triggerTimeMs_, 0.0f, kMaxTriggerTimeMs, kCommand);
    addBoolParam(kTriggerFade, "triggerFade", trigger_, kCommand);
}

void FadePluginProcessor::paramChanged(int paramIndex, ChangeSource) {
    // Either value of the trigger starts a fade, so direction and time have to be set before it.
    if (paramIndex == kTriggerFade)
        startFade(triggerFadesIn_ ? 1.0 : kFloorGain, triggerTimeMs_);
}

void FadePluginProcessor::doFadeIn(float milliseconds) {
    startFade(1.0, milliseconds);
}

void FadePluginProcessor::doFadeOut(float milliseconds) {
    startFade(kFloorGain, milliseconds);
}

void FadePluginProcessor::startFade(double targetGain, float milliseconds) {
    const double steps = std::trunc(getSampleRate() * milliseconds / 1000.0);
    // Fades shorter than one sample leave the gain, and any running fade, as they are.
    if (getSampleRate() < 1.0 || !std::isfinite(steps) || steps < 1.0)
        return;
    // Starts from the current gain, so a fade can take over from another without a jump. The floor
    // avoids a division by 0.
    gain_ = std::max(gain_, kFloorGain);
    // From 0.0001 to 1 in 500 ms at 48 kHz takes 24000 steps of about 1.000384.
    stepFactor_ = std::pow(targetGain / gain_, 1.0 / steps);
    remainingSteps_ = static_cast<std::int64_t>(std::min(steps, kMaxSteps));
}

void FadePluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    const int numSamples = buffer.getNumSamples();
    // The minimum is taken in 64 bits, as the remaining steps may not fit an int.
    const auto numSteps = static_cast<int>(std::min<std::int64_t>(numSamples, remainingSteps_));
    applyFade(buffer, numSteps);
    buffer.applyGain(numSteps, numSamples - numSteps, static_cast<float>(gain_));
    if (remainingSteps_ == 0)
        gain_ = restingGain(gain_);
}

void FadePluginProcessor::applyFade(juce::AudioBuffer<float>& buffer, int numSteps) {
    float* const* channels = buffer.getArrayOfWritePointers();
    for (int frame = 0; frame < numSteps; ++frame) {
        const auto gain = static_cast<float>(gain_);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            channels[channel][frame] *= gain;
        gain_ *= stepFactor_;
    }
    remainingSteps_ -= numSteps;
}
