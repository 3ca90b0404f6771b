/*
 * Filters each block either with biquad cascades or with a convolver, whose FIR is designed from
 * those cascades or read from a file, and then applies a gain. `setupFilters` is where the FIR is
 * made and loaded, and it does so only after `prepareToPlay` has set a block size. To spare it
 * that work, `planPreload` builds a second processor with the coming settings. `setupFilters` then
 * takes over its FIR if the recipes of both agree.
 */
#include "effects/brontavox/eq/BrontaEQProcessor.h"

#include "effects/brontavox/eq/ExternalFir.h"
#include "support/Log.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kConvolutionBlockSize = 256;
constexpr int kModuleParameterIdStep = 100;

} // namespace

BrontaEQProcessor::BrontaEQProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int cascadeCount)
    : ZelvoPluginProcessor(assets, "BrontaEQ", 1, 4) {
    for (int i = 0; i < cascadeCount; ++i)
        filters_.addCascade();
    // Without its own index the parameters cannot be looked up yet, so the steps below are left
    // out. A composite builds the index for its stages.
    if (!buildIndex)
        return;
    buildParameterIndex();
    for (int i = 0; i < cascadeCount; ++i)
        filters_.getCascade(i).checkedParam(BiquadsCascade::kEnabled)->setValueFromUi(i == 0 ? 1.0f : 0.0f);
    registerModuleParameters();
}

void BrontaEQProcessor::declareParams() {
    addIntParam(kSelectedPreset, "selectedPreset", selectedPreset_, 0, 1);
    addStringParam(kSelectedPresetPath, "selectedPresetPath", selectedPresetPath_, {.hostVisible = false});
    addBoolParam(kIsEnabled, "isEnabled", enabled_);
    drive_.declareParams(*this, kFirstDriveParam);
    addFloatParam(kGainDb, "gaindB", gainDb_, -12.0f, 12.0f);
    addIntParam(kProcMode, "procMode", mode_, 0, static_cast<int>(Mode::keptFir));
    addIntParam(kFirLength, "firLength", firLength_, zelvo::kMinDesignedFirLength,
                zelvo::kMaxDesignedFirLength);
    addStringParam(kExternalFirPath, "externalFIRPath", externalFirPath_, {.hostVisible = false});
    addGroup(0, filters_);
}

void BrontaEQProcessor::registerModuleParameters() {
    for (int i = 0; i < filters_.getNumCascades(); ++i) {
        PluginParameters::Param* gain = filters_.getCascade(i).checkedParam(BiquadsCascade::kGainDb);
        // Spaces the ids by cascade: the gain of cascade 0 gets 100, that of cascade 1 gets 200.
        moduleParameters_.addParam(kModuleParameterIdStep * (i + 1), gain,
                                   getParameterName(gain->getTableIndex()).toStdString());
    }
}

bool BrontaEQProcessor::applyModuleParameter(const ModuleParameter& parameter, float value) {
    if (!moduleParameters_.applyValue(parameter, value))
        return false;
    setAllParamsChangedFlag(true, true);
    return true;
}

const juce::String BrontaEQProcessor::getParameterText(int index) {
    if (index == checkedParam(kIsEnabled)->getTableIndex())
        return isEnabled() ? "On" : "Off";
    return ZelvoPluginProcessor::getParameterText(index);
}

void BrontaEQProcessor::paramChanged(int index, ChangeSource /*source*/) {
    if (index == kIsEnabled)
        updateLatency();
    else if (index >= kFirstDriveParam && index < kGainDb)
        updateDrive();
    else if (index == kGainDb)
        updateGain();
    else if (index == kExternalFirPath)
        setupFilters();
}

void BrontaEQProcessor::updateEverything() {
    updateGain();
    updateDrive();
    setupFilters();
}

void BrontaEQProcessor::updateGain() {
    // Turns decibels into a factor: 6 dB gives 10 to the power 0.3, about 2.
    gain_ = std::pow(10.0f, gainDb_ * 0.05f);
}

void BrontaEQProcessor::updateLatency() {
    // The cascades count as free of delay; only an active convolver adds latency. The listener is
    // told each time, even if the value is the same.
    setLatencySamples(mode_ != Mode::cascades && isActive() ? convolver_.getLatency() : 0);
    if (delayChangeListener != nullptr)
        delayChangeListener->delayChanged(this, getLatencySamples());
}

void BrontaEQProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    blockSize_ = samplesPerBlock;
    // A new convolver has lost its filter, so `setupFilters` must follow. Its channel count also
    // limits the filtering in `processBlock` and is part of the recipe.
    convolver_ = PartitionedConvolver(getTotalNumInputChannels());
    filters_.prepare(static_cast<float>(sampleRate), samplesPerBlock, getTotalNumInputChannels());
    setupFilters();
}

void BrontaEQProcessor::reset() {
    filters_.reset();
    convolver_.reset();
}

void BrontaEQProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    if (!isActive() || buffer.getNumChannels() < convolver_.getNumChannels())
        return;
    float* const* const channels = buffer.getArrayOfWritePointers();
    const int numSamples = buffer.getNumSamples();
    if (mode_ == Mode::cascades)
        filters_.process(channels, convolver_.getNumChannels(), numSamples);
    else
        convolver_.process(channels, numSamples);

    // Skipped at 0 dB, where the factor is 1. The gain reaches every channel of the buffer, while
    // the filters cover only the prepared ones.
    if (gainDb_ != 0.0f)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            zdsp_vec_scale(channels[c], gain_, channels[c], numSamples);
}

// Gathers the settings that a FIR is made from, so that comparing two recipes shows whether one
// processor can use the other's FIR.
BrontaEQProcessor::Recipe BrontaEQProcessor::currentRecipe() const {
    return {mode_,
            firLength_,
            externalFirPath_,
            filters_.getSettings(),
            drive_.driveAt(getVolumeLevel()),
            getSampleRate(),
            convolver_.getNumChannels()};
}

ZelvoPluginProcessor::Preload BrontaEQProcessor::planPreload(const PresetPreview& preview) {
    if (blockSize_ == 0)
        return {};
    // Captures the present settings by value, so that later changes to this processor do not alter
    // a plan already made.
    return [this, preview, present = currentRecipe(), drive = drive_, levelDb = getVolumeLevel(),
            blockLength = blockSize_]() -> Handover {
        const auto standIn = std::make_shared<BrontaEQProcessor>(
            getAssets(), true, static_cast<int>(present.filters.cascades.size()));
        standIn->mode_ = present.mode;
        standIn->firLength_ = present.firLength;
        standIn->externalFirPath_ = present.externalFirPath;
        standIn->drive_ = drive;
        standIn->setVolumeLevel(levelDb);
        // After the volume, whose redesign would replace the coefficients.
        standIn->filters_.setSettings(present.filters);
        // The preset is applied after the present settings, so its values replace them.
        preview.applyTo(*standIn);
        standIn->setPlayConfigDetails(present.numChannels, present.numChannels, present.sampleRate,
                                      blockLength);
        standIn->prepareToPlay(present.sampleRate, blockLength);
        return [this, standIn] { standIn_ = standIn; };
    };
}

void BrontaEQProcessor::setupFilters() {
    const auto standIn = std::exchange(standIn_, {}).lock();
    if (blockSize_ != 0 && getSampleRate() >= 1.0) {
        // Recorded before the FIR is made, because loading a file changes `firLength_`. Both
        // recipes thus hold the length that was asked for, and can match.
        recipe_ = currentRecipe();
        if (standIn != nullptr && canAdoptFir(*standIn))
            adoptFir(*standIn);
        else if (const zelvo::Fir fir = makeFir(); !fir.taps.empty())
            convolver_.setFilter(fir.taps.data(), static_cast<int>(fir.taps.size()), fir.delaySamples,
                                 kConvolutionBlockSize);
        filters_.reset();
    }
    updateLatency();
}

bool BrontaEQProcessor::canAdoptFir(const BrontaEQProcessor& standIn) const {
    return standIn.convolver_.isActive() && standIn.recipe_ == recipe_;
}

void BrontaEQProcessor::adoptFir(BrontaEQProcessor& standIn) {
    convolver_.swapFilters(standIn.convolver_);
    firLength_ = standIn.firLength_;
    // `makeFir` does not run on this path, so what it would have updated is carried over here: the
    // load status for a file, the cascades' coefficients otherwise.
    if (mode_ == Mode::externalFir)
        firLoadStatus_ = standIn.firLoadStatus_;
    else
        filters_.commitCoefficients();
}

/// Has no taps in the modes that load none.
zelvo::Fir BrontaEQProcessor::makeFir() {
    const int length = std::clamp(firLength_, zelvo::kMinDesignedFirLength, zelvo::kMaxDesignedFirLength);
    switch (mode_) {
    case Mode::zeroPhaseFir:
        return zelvo::designZeroPhaseFir(filters_, length, getSampleRate());
    case Mode::truncatedFir:
        return zelvo::designTruncatedFir(filters_, length);
    case Mode::externalFir:
        return loadExternalFir();
    case Mode::centredFir:
        return zelvo::designCentredFir(filters_, length);
    case Mode::cascades:
    case Mode::keptFir:
        break;
    }
    return {};
}

/// A failure gives silence: unfiltered sound could harm the loudspeaker.
zelvo::Fir BrontaEQProcessor::loadExternalFir() {
    zelvo::ExternalFir file =
        zelvo::readExternalFir(getAssets(), externalFirPath_, static_cast<int>(getSampleRate()));
    firLoadStatus_ = file.status;
    if (file.fir.taps.empty()) {
        logMessage(kLogError, "BrontaEQ cannot use the FIR '%s': %s", externalFirPath_.toRawUTF8(),
                   file.status.toRawUTF8());
        // New taps are zeros. As they are not empty, `setupFilters` loads them in place of the old
        // filter, which would otherwise go on sounding.
        file.fir.taps.resize(static_cast<size_t>(firLength_));
    }
    // The length follows the file: one with 512 taps sets it to 512.
    firLength_ = static_cast<int>(file.fir.taps.size());
    return std::move(file.fir);
}
