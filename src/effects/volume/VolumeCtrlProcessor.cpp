#include "effects/volume/VolumeCtrlProcessor.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace {

/// Lower levels count as this one. They are not announced, so each block looks for them.
constexpr float kFloorDb = -70.0f;

/// Multiplies each frame by the gain that `nextGain` returns for it.
void applyGains(juce::AudioBuffer<float>& buffer, auto nextGain) {
    const std::span channels(buffer.getArrayOfWritePointers(), static_cast<size_t>(buffer.getNumChannels()));
    for (int frame = 0; frame < buffer.getNumSamples(); ++frame) {
        const auto gain = static_cast<float>(nextGain(frame));
        for (float* samples : channels)
            samples[frame] *= gain;
    }
}

} // namespace

VolumeCtrlProcessor::VolumeCtrlProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : ZelvoPluginProcessor(assets, "VolumeCtrl", 2, 0) {
    if (buildIndex)
        buildParameterIndex();
}

void VolumeCtrlProcessor::declareParams() {
    addBoolParam(kInvertVolume, "invertVolume", invert_);
    addFloatParam(kGainMultiplier, "gainMultiplier", gainMultiplier_, 0.0f, 1.0f);
    addIntParam(kFadeStyle, "fadeStyle", fadeStyle_, kStep, kReciprocal);
}

void VolumeCtrlProcessor::paramChanged(int paramIndex, ChangeSource) {
    // A multiplier of 0 has no inverse, and stays silence.
    if (paramIndex != kFadeStyle)
        targetGain_ = invert_ && std::isnormal(gainMultiplier_) ? 1.0f / gainMultiplier_ : gainMultiplier_;
}

void VolumeCtrlProcessor::volumeLevelChanged() {
    followedLevelDb_ = std::max(getVolumeLevel(), kFloorDb);
    gainMultiplier_ = std::pow(10.0f, followedLevelDb_ / 20.0f);

    // Reporting the value also pulls it into the parameter's range: a volume above 1 does not amplify.
    if (PluginParameters::Param* multiplier = checkedParam(kGainMultiplier))
        multiplier->notifyOwner(true, ChangeSource::host);
}

const juce::String VolumeCtrlProcessor::getParameterText(int index) {
    switch (index) {
    case kInvertVolume:
        return invert_ ? "Yes" : "No";
    case kGainMultiplier:
        return juce::String(gainMultiplier_);
    case kFadeStyle:
        return juce::String(fadeStyle_);
    default:
        return "Unknown parameter";
    }
}

void VolumeCtrlProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    // A bypassed first block leaves the previous gain as any bypassed block does.
    const bool firstBlock = std::exchange(startsStream_, false);
    if (!isEnabled())
        return;
    if (getVolumeLevel() < kFloorDb && followedLevelDb_ > kFloorDb)
        volumeLevelChanged();

    // Nothing has been heard at the previous gain yet: fading from it would play louder than the host asked.
    if (firstBlock)
        previousGain_ = targetGain_;

    if (targetGain_ == previousGain_ || fadeStyle_ == kStep)
        buffer.applyGain(targetGain_);
    else
        fade(buffer);
    previousGain_ = targetGain_;
}

void VolumeCtrlProcessor::fade(juce::AudioBuffer<float>& buffer) const {
    const double from = previousGain_;
    const double to = targetGain_;
    const double perFrame = 1.0 / std::max(buffer.getNumSamples(), 1);

    // Only a straight line leads to or from silence.
    if (fadeStyle_ == kLinear || from == 0.0 || to == 0.0) {
        applyGains(buffer, [&](int frame) { return std::lerp(from, to, frame * perFrame); });
    } else if (fadeStyle_ == kReciprocal) {
        applyGains(buffer,
                   [&](int frame) { return 1.0 / std::lerp(1.0 / from, 1.0 / to, frame * perFrame); });
    } else {
        const double ratio = std::pow(to / from, perFrame);
        double gain = from;
        applyGains(buffer, [&](int) { return std::exchange(gain, gain * ratio); });
    }
}
