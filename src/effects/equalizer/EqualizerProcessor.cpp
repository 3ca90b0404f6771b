/*
 * Turns band gains, set singly or read from a preset, into a chain of biquads that filters the
 * buffer in place. Setters change only the target gains or mark the design as stale; processBlock
 * moves the current gains towards the targets and designs the filters again when something
 * changed. All channels share the coefficients, but each has its own filter states. Changes of the
 * layout parameters recompute the band frequencies.
 */
#include "effects/equalizer/EqualizerProcessor.h"

#include "effects/preset_enum/PresetEnum.h"
#include "support/xml/GuardedXml.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kFolder = "Equalizer/";
constexpr float kMaxGainDb = 10.0f;
constexpr float kMinFrequencyHz = 20.0f;
constexpr float kMaxFrequencyHz = 20000.0f;
constexpr float kGlideDbPerSecond = 60.0f;

// The host sees one flat list: 6 parameters at 0 to 5, then 20 gains from 6 on, then 20
// frequencies from 26 on.
constexpr int kFirstHostGain = EqualizerProcessor::kLoadedPresetIndex + 1;
constexpr int kFirstHostFrequency = kFirstHostGain + EqualizerProcessor::kMaxBands;

juce::String displayName(const juce::String& item) {
    return item.fromLastOccurrenceOf("/", false, false).upToLastOccurrenceOf(".", false, false);
}

} // namespace

EqualizerProcessor::EqualizerProcessor(IZelvoPluginProcessorAssets* assets)
    : ZelvoPluginProcessor(assets, getTypeName(), 1, 4) {
    // The frequencies start at 0, below the 20 Hz that their parameters allow, so they are filled
    // before the index is built.
    layOutBandsFrom(0);
    buildParameterIndex();
}

// Parameters

void EqualizerProcessor::declareParams() {
    addBoolParam(kIsEnabled, "isEnabled", enabled_);
    addBoolParam(kNormalizeGain, "normalizeGain", normalizeGain_);
    addIntParam(kNumBands, "nbands", numBands_, 3, kMaxBands);
    addIntParam(kNumOctaves, "nOctaves", numOctaves_, 3, 20);
    addIntParam(kLowestFrequency, "fZero", lowestFrequencyHz_, 20, 300);
    addIntParam(kLoadedPresetIndex, "loadedPresetIndex", loadedPresetIndex_, -1, 100);

    const PluginParameters::ActiveElements stored{.count = &kStoredBands, .skipInactive = true};
    addFloatParamArray(kBandGains, "BandGains", bandGainsDb_, -kMaxGainDb, kMaxGainDb, stored);
    addFloatParamArray(kBandFrequencies, "BandFreqs", bandFrequenciesHz_, kMinFrequencyHz, kMaxFrequencyHz,
                       stored);
}

void EqualizerProcessor::paramChanged(int paramIndex, ChangeSource) {
    if (paramIndex == kNumBands || paramIndex == kNumOctaves || paramIndex == kLowestFrequency) {
        // A new layout replaces every frequency, including those that were set one by one.
        layOutBandsFrom(0);
        getGroup(kBandFrequencies)->notifyAllParams(true, false, ChangeSource::internal);
    } else if (paramIndex == kNormalizeGain) {
        designIsStale_ = true;
    }
}

void EqualizerProcessor::subGroupParamChanged(int subGroupIndex, int, ChangeSource) {
    if (subGroupIndex == kBandFrequencies) {
        designIsStale_ = true;
    } else {
        // Needs no stale mark: while a gain glides, processBlock designs the bands in each block.
        updateTargetGains();
        loadedPresetIndex_ = -1;
    }
}

void EqualizerProcessor::endParamsUpdate() {
    // The first 7 frequencies can come from a stored state and are kept. Those above are not
    // stored, so they follow from the layout.
    layOutBandsFrom(kStoredBands);
    updateTargetGains();
    designIsStale_ = true;
}

void EqualizerProcessor::activeStateChanged() {
    // Switching off only moves the targets to 0 dB, and processBlock goes on until the gains
    // arrive. Switching on starts flat, with cleared filter states.
    updateTargetGains();
    if (isActive())
        reset();
}

void EqualizerProcessor::layOutBandsFrom(int firstBand) {
    BandValues frequencies{};
    computeBandFrequencies(lowestFrequencyHz_, numOctaves_, numBands_, frequencies.data());
    // Bands from `numBands_` up were left at 0 and end up at 20 Hz. The default layout starts with
    // 68, 165 and 401 Hz, as each step multiplies by 1 + 10/7.
    for (int band = firstBand; band < kMaxBands; ++band)
        bandFrequenciesHz_[band] = std::clamp(frequencies[band], kMinFrequencyHz, kMaxFrequencyHz);
}

const juce::String EqualizerProcessor::getParameterText(int index) {
    if (juce::isPositiveAndBelow(index - kFirstHostGain, kMaxBands))
        return {bandGainsDb_[index - kFirstHostGain], 2};
    if (juce::isPositiveAndBelow(index - kFirstHostFrequency, kMaxBands))
        return {bandFrequenciesHz_[index - kFirstHostFrequency], 2};
    switch (index) {
    case kIsEnabled:
        return isEnabled() ? "On" : "Off";
    case kNormalizeGain:
        return normalizeGain_ ? "On" : "Off";
    case kNumBands:
        return juce::String(numBands_);
    case kNumOctaves:
        return juce::String(numOctaves_);
    case kLowestFrequency:
        return juce::String(lowestFrequencyHz_);
    default:
        return ZelvoPluginProcessor::getParameterText(index);
    }
}

// Presets

juce::StringArray EqualizerProcessor::listPresets() const {
    return getAssets() != nullptr ? getAssets()->listNames(kFolder) : juce::StringArray();
}

juce::String EqualizerProcessor::enumPresets(int index) const {
    return displayName(listPresets()[index]);
}

juce::String EqualizerProcessor::getPresetListAsEnum(const juce::String& listName) {
    juce::StringArray names;
    for (const juce::String& item : listPresets())
        names.add(displayName(item));
    return zelvo::presetListAsEnum(zelvo::kEqualizerPresetEnum, listName, names);
}

bool EqualizerProcessor::loadPreset(int index, const juce::CriticalSection& engineLock) {
    const juce::StringArray items = listPresets();
    // Also covers missing assets: the list is then empty, so getAssets() is not dereferenced
    // below.
    if (!juce::isPositiveAndBelow(index, items.size()))
        return false;
    const auto root = zelvo::parseXml(getAssets()->readText(items[index]));
    if (root == nullptr)
        return false;

    const juce::ScopedLock lock(engineLock);
    ParamGroup& gains = *getGroup(kBandGains);
    gains.readFromXml(root->getFirstChildElement(), true, XmlMode::state);
    gains.applyLoadedValuesNotifying(true, true, true);
    updateTargetGains();
    // Set last, because subGroupParamChanged resets it to -1 when a gain changes.
    loadedPresetIndex_ = index;
    return true;
}

// Audio

void EqualizerProcessor::prepareToPlay(double, int) {
    reset();
    updateTargetGains();
}

void EqualizerProcessor::reset() {
    currentGainsDb_ = {};
    states_ = {};
    designIsStale_ = true;
}

void EqualizerProcessor::updateTargetGains() {
    targetGainsDb_ = isActive() ? bandGainsDb_ : BandValues{};
}

/// True when a gain moved.
bool EqualizerProcessor::glideGains(int numSamples) {
    // A block of 480 samples at 48 kHz lasts 10 ms and allows 0.6 dB, so a move of 10 dB takes 17
    // blocks.
    const float maxStepDb =
        static_cast<float>(numSamples) / static_cast<float>(getSampleRate()) * kGlideDbPerSecond;
    bool moved = false;
    for (int band = 0; band < numBands_; ++band) {
        const float distanceDb = targetGainsDb_[band] - currentGainsDb_[band];
        // Gains this close count as arrived; otherwise tiny remainders would cause a new design in
        // each block.
        if (std::abs(distanceDb) >= std::numeric_limits<float>::epsilon()) {
            currentGainsDb_[band] += std::clamp(distanceDb, -maxStepDb, maxStepDb);
            moved = true;
        }
    }
    return moved;
}

void EqualizerProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    // Runs before the check for activity, since an inactive equalizer still has to glide back to 0
    // dB.
    const bool gliding = glideGains(buffer.getNumSamples());
    if (!gliding && !isActive())
        return;
    if (gliding || designIsStale_)
        updateBandFilters();

    const auto numChannels =
        static_cast<size_t>(std::min({getTotalNumInputChannels(), buffer.getNumChannels(), kMaxChannels}));
    std::array<zdsp::biquad_channel, kMaxChannels> channels{};
    for (size_t channel = 0; channel < numChannels; ++channel) {
        float* samples = buffer.getWritePointer(static_cast<int>(channel));
        // The samples are both input and output. `states_` carries the filters' memory from block
        // to block.
        channels[channel] = {coefficients_.front().data(), states_[channel].front().data(), samples, samples};
    }
    zdsp::run_biquads({channels.data(), numChannels}, numBands_, buffer.getNumSamples());
}
