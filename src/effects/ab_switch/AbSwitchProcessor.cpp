/*
 * Treats the channels as two halves, A and then B, and weights them by a blend and a gain. Twice
 * as many inputs as outputs are mixed down, half as many are duplicated first, and equal counts
 * are scaled in place. The switch exists both as a parameter and as the processor's enabled state:
 * `paramChanged` carries it from the parameter to the state, and `activeStateChanged` carries it
 * back.
 */
#include "effects/ab_switch/AbSwitchProcessor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kMinGain = 0.1f;
constexpr float kMaxGain = 10.0f;

bool isNear(float value, float target) {
    return std::abs(value - target) < FLT_EPSILON;
}

} // namespace

abswitchProcessor::abswitchProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : ZelvoPluginProcessor(assets, "abswitch", 2, 0) {
    if (buildIndex)
        buildParameterIndex();
}

void abswitchProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", useB_);
    addFloatParam(kABlend, "aBlend", settingA_.blend, 0.0f, 1.0f);
    addFloatParam(kBBlend, "bBlend", settingB_.blend, 0.0f, 1.0f);
    addLogFloatParam(kAGain, "aGain", settingA_.gain, kMinGain, kMaxGain);
    addLogFloatParam(kBGain, "bGain", settingB_.gain, kMinGain, kMaxGain);
}

void abswitchProcessor::paramChanged(int paramIndex, ChangeSource) {
    if (paramIndex == kEnabled)
        setEnabled(useB_);
}

void abswitchProcessor::endParamsUpdate() {
    setEnabled(useB_);
    // In a bypassed or muted instance the active state does not change, but a preset must still choose.
    followSwitch();
}

void abswitchProcessor::activeStateChanged() {
    useB_ = isEnabled();
    followSwitch();
    // The constructor can leave the parameter index unbuilt, so the parameter need not exist here.
    if (getNumParams() > kEnabled)
        checkedParam(kEnabled)->setValueFromUi(useB_ ? 1.0f : 0.0f);
}

int abswitchProcessor::getOutputChannelCount(int inputChannels, int engineOutputChannels) {
    return inputChannels == 2 * engineOutputChannels ? engineOutputChannels : inputChannels;
}

void abswitchProcessor::numChannelsChanged() {
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    // Accepts 4 to 2, 2 to 4 and 4 to 4, but not 3 to 3, which has no equal halves.
    layoutUsable_ = inputs == 2 * outputs || 2 * inputs == outputs || (inputs == outputs && inputs % 2 == 0);
}

// Near the ends of the blend at unity gain, the result snaps to exactly 1 and 0, so one half
// passes unchanged and the other is silent. Otherwise the blend is linear: 0.25 at a gain of 2
// gives 1.5 and 0.5.
abswitchProcessor::Gains abswitchProcessor::gainsInForce() const {
    const auto [blend, gain] = *inForce_;
    if (isNear(gain, 1.0f) && isNear(blend, 0.0f))
        return {1.0f, 0.0f};
    if (isNear(gain, 1.0f) && isNear(blend, 1.0f))
        return {0.0f, 1.0f};
    return {(1.0f - blend) * gain, blend * gain};
}

void abswitchProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    const int half = std::max(inputs, outputs) / 2;
    if (!layoutUsable_ || buffer.getNumChannels() < 2 * half)
        return;

    const int numSamples = buffer.getNumSamples();
    const Gains gains = gainsInForce();
    for (int a = 0, b = half; a < half; ++a, ++b) {
        // Copied before the gains, or B would also carry the gain of A.
        if (inputs < outputs)
            buffer.copyFrom(b, 0, buffer, a, 0, numSamples);
        buffer.applyGain(a, 0, numSamples, gains.a);
        if (inputs > outputs)
            buffer.addFrom(a, 0, buffer, b, 0, numSamples, gains.b);
        else
            buffer.applyGain(b, 0, numSamples, gains.b);
    }
}
