/*
 * Loads each block into the first band, filters and levels it there, then splits it and, if the
 * bass path runs, replaces the last band. The chained dynamics stages work on a copy, after which
 * `chain_` processes the original bands and they are summed into the caller's buffer. Changes of
 * volume, parameters or a listened stage's latency set the bass compensation anew and end in
 * `updateLatency`. `prepareToPlay` must come before any audio, because it allocates the bands and
 * decides whether the bass path may run.
 */
#include "effects/brontavox/Brontavox2Processor.h"

#include "effects/brontavox/StageSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Brontavox2Processor::Brontavox2Processor(IZelvoPluginProcessorAssets* assets)
    : CompositeProcessor(assets, "Brontavox2"), inputHighPass_(assets, false, 2),
      gainControl_(assets, false, 1, kGainControlBlockSize, false, false),
      highFilterBank_(assets, false, kNumBands, "BV2_Fb512_5Bnd_V3"),
      lowFilterBank_(assets, false, kNumBassBands, "BV2_Fb512_4Bnd_Sub4_V2"),
      bassShaper_(assets, false, kNumBassBands),
      bassDynamics_(assets, false, kNumBassBands, kSideChainBlockSize / kSubSampling, false, false),
      bassHighPass_(assets, false, 2), bassCompensation_(assets, false),
      firstDynamics_(assets, false, kNumBands, kSideChainBlockSize, true, true),
      secondDynamics_(assets, false, kNumBands, kSideChainBlockSize, true, false) {
    // The order matters: the index takes in the stages that were added, and the initial filters
    // are set through parameters that are looked up in it.
    addStages();
    buildParameterIndex();
    setInitialFilters();
}

void Brontavox2Processor::addStages() {
    addStage(inputHighPass_, "Input HP");
    addStage(gainControl_, "AGC");
    addStage(highFilterBank_, "FilterbankHi");
    addStage(lowFilterBank_, "FilterbankLo");
    addStage(bassShaper_, "Bass Wave Shaper");
    addStage(bassDynamics_, "Bass Dynamics");
    addStage(bassHighPass_, "Bass HP");
    addStage(bassCompensation_, "Bass delay compensation");
    addStage(firstDynamics_, "Multi-band Dynamics");
    addStage(secondDynamics_, "Multi-band Dynamics 2");

    // A stage that changes its latency calls back into `updateBassDelayCompensation`.
    // `bassCompensation_` gets no listener, as its delay is what that callback sets.
    inputHighPass_.delayChangeListener = bassHighPass_.delayChangeListener = this;
    highFilterBank_.delayChangeListener = lowFilterBank_.delayChangeListener = this;
    gainControl_.delayChangeListener = bassDynamics_.delayChangeListener = this;
    for (DynamicsProcessor* link : {&firstDynamics_, &secondDynamics_}) {
        link->delayChangeListener = this;
        link->chainBuffer = &chain_;
        // Both links share one chain buffer and are added in the order in which `processBlock`
        // runs them.
        chain_.addStage(link);
    }
}

void Brontavox2Processor::setInitialFilters() {
    const FiltersContainer& input = inputHighPass_.getFilters();
    zelvo::setButterworth(input.getCascade(0), FilterType::ButterworthHighPass, 40.0f, 8);
    zelvo::setButterworth(input.getCascade(1), FilterType::ButterworthHighPass, 40.0f, 8);

    const FiltersContainer& bass = bassHighPass_.getFilters();
    zelvo::setButterworth(bass.getCascade(0), FilterType::ButterworthHighPass, 120.0f, 8);
    // `setButterworth` leaves the enable switch alone, so it is set here for the high-pass. The
    // low-pass in the second cascade only gets its values.
    bass.getCascade(0).checkedParam(BiquadsCascade::kEnabled)->setValueFromUi(1.0f);
    zelvo::setButterworth(bass.getCascade(1), FilterType::ButterworthLowPass, 500.0f, 4);
}

void Brontavox2Processor::declareOwnParams() {
    addBoolParam(kDisableBassProcessing, "disableBassProcessing", disableBassProcessing_);
}

void Brontavox2Processor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    const int channels = getTotalNumInputChannels();
    const int bandChannels = kNumBands * channels;
    bands_.allocate(kNumBands, channels, samplesPerBlock);
    // Sized here so that the copy in `processBlock`, which is told to avoid reallocation, finds
    // enough room.
    levels_.setSize(bandChannels, samplesPerBlock);
    resampler_.prepare(samplesPerBlock, kSubSampling, channels, static_cast<int>(sampleRate));
    chain_.prepare(sampleRate, samplesPerBlock, kNumBands, channels);

    const zelvo::StageClock clock{sampleRate, samplesPerBlock};
    clock.prepare(inputHighPass_, channels, channels);
    clock.prepare(gainControl_, channels, channels);
    clock.prepare(highFilterBank_, channels, bandChannels);
    // Holds the choice until the next prepare. Switching the bass path on later has no effect
    // before then, since its stages and buffer have not been set up; switching it off works at
    // once.
    bassPathPrepared_ = !disableBassProcessing_;
    if (bassPathPrepared_)
        prepareBassPath(sampleRate, samplesPerBlock);
    // Covers all bands but the bass. With two channels that is 10 - 2 = 8, the first eight
    // channels of the buffer, as the bass lies in the last slot.
    clock.prepare(bassCompensation_, bandChannels - channels, bandChannels - channels);
    clock.prepare(firstDynamics_, bandChannels, bandChannels);
    clock.prepare(secondDynamics_, bandChannels, bandChannels);
    updateBassPath();
}

void Brontavox2Processor::prepareBassPath(double sampleRate, int samplesPerBlock) {
    const int channels = getTotalNumInputChannels();
    const int bandChannels = kNumBassBands * channels;
    // The low rate is cut to a whole number: 44100 Hz gives 11025, and 22050 Hz gives 5512 instead
    // of 5512.5. A block of 512 samples becomes 128.
    const zelvo::StageClock lowClock{std::trunc(sampleRate / kSubSampling), samplesPerBlock / kSubSampling};
    bassBands_.allocate(kNumBassBands, channels, lowClock.blockSize);
    // Set before the prepare below, so that the filter bank is prepared with the convolution
    // length of the low rate.
    lowFilterBank_.setConvolutionBlockSize(lowClock.blockSize);
    lowClock.prepare(lowFilterBank_, channels, bandChannels);
    lowClock.prepare(bassShaper_, bandChannels, bandChannels);
    lowClock.prepare(bassDynamics_, bandChannels, bandChannels);
    lowClock.prepare(bassHighPass_, channels, channels);
}

void Brontavox2Processor::releaseResources() {
    // An empty band buffer fits no block, so `processBlock` leaves the audio as it is until the
    // next prepare.
    bands_.release();
    bassBands_.release();
    levels_ = {};
}

void Brontavox2Processor::reset() {
    CompositeProcessor::reset();
    resampler_.reset();
    chain_.reset();
}

void Brontavox2Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    if (!isActive() || !bands_.fits(buffer))
        return;
    juce::AudioBuffer<float>& bands = bands_.samples();
    bands_.load(buffer.getArrayOfReadPointers(), buffer.getNumSamples());
    runStage(inputHighPass_, bands);
    runStage(gainControl_, bands);
    runStage(highFilterBank_, bands);
    if (bassPathRuns()) {
        processBassPath(bands.getNumSamples() / kSubSampling);
        runStage(bassCompensation_, bands);
    }

    // The dynamics stages overwrite what they are given, so they get a copy and the bands stay
    // intact for `chain_`.
    levels_.makeCopyOf(bands, true);
    runStage(firstDynamics_, levels_);
    runStage(secondDynamics_, levels_);
    chain_.process(bands);
    bands_.sumInto(buffer.getArrayOfWritePointers(), buffer.getNumSamples());
}

/// Replaces the bass band. `numSamples` counts at the low rate.
void Brontavox2Processor::processBassPath(int numSamples) {
    float* const* const bass = bands_.band(kBassBand);
    juce::AudioBuffer<float>& lowBands = bassBands_.samples();
    // Works in place: the low-rate samples are then read from the start of the bass band.
    resampler_.downsample(bass);
    bassBands_.load(bass, numSamples);
    runStage(lowFilterBank_, lowBands);
    runStage(bassShaper_, lowBands);
    runStage(bassDynamics_, lowBands);
    // The high-pass is prepared for one band's channels, so the four bands are first summed into
    // the first one.
    bassBands_.sumInto(bassBands_.band(0), numSamples);
    runStage(bassHighPass_, lowBands);
    for (int c = 0; c < getTotalNumInputChannels(); ++c)
        std::copy_n(lowBands.getReadPointer(c), numSamples, bass[c]);
    resampler_.upsample(bass);
}

void Brontavox2Processor::volumeLevelChanged() {
    for (DynamicsProcessor* stage : {&gainControl_, &firstDynamics_, &secondDynamics_})
        stage->setVolumeLevel(getVolumeLevel());
    updateBassPath();
}

/// A bass path that starts must catch up with the volume that it has missed.
void Brontavox2Processor::updateBassPath() {
    if (bassPathRuns())
        bassDynamics_.setVolumeLevel(getVolumeLevel());
    updateBassDelayCompensation();
}

/// Delays the other bands so that they meet the bass in phase at the crossover.
void Brontavox2Processor::updateBassDelayCompensation() {
    // At or below the limit there is no usable crossover to align at. The delay keeps its last
    // value, and only the total latency is updated.
    if (const float crossoverHz = highFilterBank_.getBandLowCutoff(1); crossoverHz > kLowestCrossoverHz) {
        const int lowRateLatency = lowFilterBank_.getLatencySamples() + bassDynamics_.getLatencySamples();
        // The low-rate stages count in their own samples, so 32 of theirs are 128 here. The
        // resampler's latency is added without scaling.
        const int delay =
            lowRateLatency * kSubSampling + bassFilterDelayAt(crossoverHz) + resampler_.getLatency();
        zelvo::setPlainValue(*bassCompensation_.checkedParam(DelayProcessor::kSamplesToDelay),
                             static_cast<float>(delay));
    }
    updateLatency();
}

/// In full-rate samples. For the cascades that is their phase lag, taken within one period.
int Brontavox2Processor::bassFilterDelayAt(float frequencyHz) {
    if (bassHighPass_.getMode() != BrontaEQProcessor::Mode::cascades)
        return kSubSampling * bassHighPass_.getLatencySamples();
    const double phase =
        bassHighPass_.isActive() ? bassHighPass_.getFilters().getPhaseResponse(frequencyHz) : 0.0f;
    const double period = getSampleRate() / frequencyHz;
    double lead = period * 0.5 * (phase / std::numbers::pi);
    // Moves the lead into the period above zero. At 48000 Hz and 120 Hz the period is 400 samples;
    // a phase of -pi/2 gives a lead of -100, which becomes 300, and the result is a lag of 100. A
    // phase of 0 gives a lead of 400 and a lag of 0.
    if (lead < 1.0)
        lead += period;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): a lag just below 0 must give 0, not -1.
    return static_cast<int>(period - lead + 0.5);
}

void Brontavox2Processor::updateLatency() {
    // The bass path runs beside the other bands, so its own latency is not added: the compensation
    // delay already stands for it. The two chained stages count through `chain_`.
    const int latency = inputHighPass_.getLatencySamples() + gainControl_.getLatencySamples() +
                        highFilterBank_.getLatencySamples() +
                        (bassPathRuns() ? bassCompensation_.getLatencySamples() : 0) + chain_.getLatency();
    setLatencySamples(isActive() ? latency : 0);
}
