/*
 * Copies each block into the first of six bands, runs the stages over the whole band buffer and
 * sums the bands back into the caller's buffer. The constructor's order of stages is also the
 * signal path, because `runAllStages` follows it.
 */
#include "effects/brontavox/BrontavoxProcessor.h"

#include "effects/brontavox/StageSettings.h"

BrontavoxProcessor::BrontavoxProcessor(IZelvoPluginProcessorAssets* assets)
    : CompositeProcessor(assets, getTypeName()), highPass_(assets, false, 1),
      fullBandDynamics_(assets, false, 1, kSideChainBlockSize, false, false),
      filterBank_(assets, false, kNumBands, "FB_Bands6_FIR512_xovLow500"),
      multiBandDynamics_(assets, false, kNumBands, kSideChainBlockSize, false, false) {
    addStage(highPass_, "High-pass");
    addStage(fullBandDynamics_, "Full-band Dynamics");
    addStage(filterBank_, "Filterbank");
    addStage(multiBandDynamics_, "Multi-band Dynamics");
    buildParameterIndex();
    // Must follow `buildParameterIndex`, as the filter is set through its parameters.
    zelvo::setButterworth(highPass_.getFilters().getCascade(0), FilterType::ButterworthHighPass, 400.0f, 8);
}

void BrontavoxProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    FadeablePlugin::prepareToPlay(sampleRate, samplesPerBlock);
    const int channels = getTotalNumInputChannels();
    bands_.allocate(kNumBands, channels, samplesPerBlock);

    const zelvo::StageClock clock{sampleRate, samplesPerBlock};
    clock.prepare(highPass_, channels, channels);
    clock.prepare(fullBandDynamics_, channels, channels);
    // Two channels go in and twelve come out. The stages before it are prepared for one band's
    // channels, those after it for all bands.
    clock.prepare(filterBank_, channels, kNumBands * channels);
    clock.prepare(multiBandDynamics_, kNumBands * channels, kNumBands * channels);
    updateLatency();
}

void BrontavoxProcessor::processActive(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    // A block that is too long or has too few channels passes through unprocessed.
    if (!bands_.fits(buffer))
        return;
    bands_.load(buffer.getArrayOfReadPointers(), buffer.getNumSamples());
    runAllStages(bands_.samples());
    bands_.sumInto(buffer.getArrayOfWritePointers(), buffer.getNumSamples());
}

void BrontavoxProcessor::volumeLevelChanged() {
    fullBandDynamics_.setVolumeLevel(getVolumeLevel());
    multiBandDynamics_.setVolumeLevel(getVolumeLevel());
    // Dynamics may change their latency with the volume, so the sum is taken again.
    updateLatency();
}
