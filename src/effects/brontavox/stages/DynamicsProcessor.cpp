/*
 * Runs a multi-band dynamics stage, either on its own with a side chain copied from its input, or
 * as a link that leaves levels in the buffer for a chain. Parameter values live in members here:
 * paramChanged hands single changes on to `dynamics_`, and endParamsUpdate hands on the lot.
 * prepareToPlay has to come before audio, as it sizes the bands and the side chain and then
 * applies the parameters. Changes of latency go out through updateLatency.
 */
#include "effects/brontavox/stages/DynamicsProcessor.h"

#include <algorithm>

DynamicsProcessor::DynamicsProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int bandCount,
                                     int sideChainBlockSize, bool noSideChain, bool independentBands)
    : ZelvoPluginProcessor(assets, "DynamicsPlugin", 0, 2), dynamics_(this, bandCount, sideChainBlockSize),
      noSideChain_(noSideChain), independentBands_(independentBands),
      sideChainBlockSize_(sideChainBlockSize) {
    dynamics_.setProcessingFlags(noSideChain, independentBands);
    if (buildIndex)
        buildParameterIndex();
}

void DynamicsProcessor::declareParams() {
    addIntParam(kSelectedPreset, "selectedPreset", selectedPreset_, 0, 1000);
    addStringParam(kSelectedPresetPath, "selectedPresetPath", selectedPresetPath_, {.hostVisible = false});
    addBoolParam(kLocalEnabled, "localEnabled", enabled_);
    addIntParam(kSideChainBlockSize, "sideChainBlockSize", sideChainBlockSize_, 4, 1024,
                {.stored = Stored::nowhere});
    drive_.declareParams(*this, kFirstDriveParam);
    addStringParam(kExcursionModelName, "excursionModelName", excursionModelName_, {.hostVisible = false});
    addIntParam(kSelectedTab, "selectedTab", selectedTab_, 0, dynamics_.getNumBands() + 1);
    addGroup(0, dynamics_);
}

void DynamicsProcessor::paramChanged(int index, ChangeSource /*source*/) {
    // The drive fields have the indices 4 to 7, so one range test covers them. The preset, model
    // name and tab parameters match no branch.
    if (index == kLocalEnabled)
        updateLatency();
    else if (index == kSideChainBlockSize)
        dynamics_.setSideChainBlockSize(sideChainBlockSize_);
    else if (index >= kFirstDriveParam && index < kExcursionModelName)
        updateDrive();
}

void DynamicsProcessor::endParamsUpdate() {
    // Updates that come before prepareToPlay stop here; it calls this method itself and so applies
    // the values that are current by then.
    if (!prepared_)
        return;
    updateDrive();
    dynamics_.setSideChainBlockSize(sideChainBlockSize_);
    updateLatency();
}

void DynamicsProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    // The division drops a remainder: 8 outputs and 3 bands give 2 channels a band. Without bands
    // it divides by 1.
    const int channelsPerBand = getTotalNumOutputChannels() / std::max(dynamics_.getNumBands(), 1);
    dynamics_.prepare(static_cast<float>(sampleRate), samplesPerBlock, channelsPerBand);
    if (!noSideChain_)
        sideChain_.setSize(dynamics_.getNumChannels(), samplesPerBlock);
    // Has to be set before the call below, which would otherwise return at once.
    prepared_ = true;
    endParamsUpdate();
}

/// Audio must not be read as levels when the link before this one is switched off.
bool DynamicsProcessor::receivesLevels(int numSamples) const {
    return !independentBands_ && (chainBuffer == nullptr || chainBuffer->providesLevelsTo(*this, numSamples));
}

void DynamicsProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    const int numSamples = buffer.getNumSamples();
    // A buffer with too few channels passes unchanged, since the copy below needs a pointer for
    // each channel of `sideChain_`.
    if (!computesGains(numSamples) || buffer.getNumChannels() < dynamics_.getNumChannels())
        return;
    float* const* const channels = buffer.getArrayOfWritePointers();
    if (!noSideChain_) {
        for (int c = 0; c < sideChain_.getNumChannels(); ++c)
            sideChain_.copyFrom(c, 0, channels[c], numSamples);
        dynamics_.processWithSideChain(channels, sideChain_.getArrayOfWritePointers(), numSamples);
    } else if (receivesLevels(numSamples)) {
        dynamics_.processLinkedBands(channels, numSamples);
    } else {
        dynamics_.processBands(channels, numSamples);
    }
}

void DynamicsProcessor::updateLatency() {
    // The stage's own latency is set first, because getStageLatency() and the call to the listener
    // read it back.
    setLatencySamples(isActive() ? dynamics_.getLatency() : 0);
    if (chainBuffer != nullptr)
        chainBuffer->updateDelayCompensation();
    if (delayChangeListener != nullptr)
        delayChangeListener->delayChanged(this, getLatencySamples());
}

juce::String DynamicsProcessor::describe() const {
    return getName() + getTypeName();
}
