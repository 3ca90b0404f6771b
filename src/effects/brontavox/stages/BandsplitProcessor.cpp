#include "effects/brontavox/stages/BandsplitProcessor.h"

#include "support/Log.h"
#include "support/xml/GuardedXml.h"

#include <algorithm>
#include <utility>

void BandsplitProcessor::BandParameters::declareParams() {
    addBoolParam(kMute, "mute", mute);
    addBoolParam(kSolo, "solo", solo);
}

BandsplitProcessor::BandsplitProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int bandCount,
                                       const juce::String& /*defaultBankName*/)
    : ZelvoPluginProcessor(assets, "BandsplitPlugin", 0, 4) {
    // declareParams adds a group for each band, so the bands are made before the index is built.
    // The two vectors are sized here once, and processBlock only writes into them.
    for (int band = 0; band < bandCount; ++band)
        bands_.push_back(std::make_unique<BandParameters>(*this));
    silenced_.resize(bands_.size());
    bandChannels_.resize(bands_.size());
    if (buildIndex)
        buildParameterIndex();
}

void BandsplitProcessor::declareParams() {
    addBoolParam(kLocalEnabled, "localEnabled", enabled_);
    addStringParam(kSelectedFilterName, "selectedFilterName", selectedFilterName_, {.hostVisible = false});
    addStringParam(kSelectedFilterPath, "selectedFilterPath", selectedFilterPath_, {.hostVisible = false});
    addBoolParam(kLinearPhaseMode, "linearPhaseMode", linearPhaseMode_);
    for (const auto& band : bands_)
        addGroup(getNumGroups(), *band);
}

void BandsplitProcessor::paramChanged(int index, ChangeSource /*source*/) {
    if (index == kSelectedFilterPath || index == kLinearPhaseMode)
        loadFilterBank();
    else if (index == kLocalEnabled)
        updateLatency();
}

void BandsplitProcessor::endParamsUpdate() {
    loadFilterBank();
    updateBandSilence();
}

BandsplitProcessor::Request BandsplitProcessor::currentRequest() const {
    return {selectedFilterPath_, linearPhaseMode_, sampleRate_, convolutionBlockSize_, convolvers_.size()};
}

ZelvoPluginProcessor::Preload BandsplitProcessor::planPreload(const PresetPreview& preview) {
    return [this, preview, present = currentRequest(), numBands = getNumBands()]() -> Handover {
        const auto standIn = std::make_shared<BandsplitProcessor>(getAssets(), true, numBands);
        standIn->selectedFilterPath_ = present.path;
        standIn->linearPhaseMode_ = present.linearPhase;
        standIn->sampleRate_ = present.sampleRate;
        standIn->convolutionBlockSize_ = present.convolutionBlockSize;
        standIn->makeConvolvers(present.numConvolvers);
        preview.applyTo(*standIn);
        return [this, standIn] { standIn_ = standIn; };
    };
}

void BandsplitProcessor::loadFilterBank() {
    const auto standIn = std::exchange(standIn_, {}).lock();
    if (selectedFilterPath_.isEmpty())
        forgetFilterBank();
    else if (standIn != nullptr && standIn->loadedRequest_ == currentRequest())
        adoptFilterBank(*standIn);
    else
        readFilterBank();
    updateLatency();
    updateHostDisplay();
    checkedParam(kSelectedFilterPath)->setChanged(true);
}

void BandsplitProcessor::readFilterBank() {
    // A missing asset leaves the bank, the status and the filters as they were.
    if (getAssets() == nullptr || !getAssets()->exists(selectedFilterPath_))
        return;
    loadedRequest_ = currentRequest();
    const auto document = zelvo::parseXml(getAssets()->readText(selectedFilterPath_));
    if (readFilterBankFile(bank_, document.get(), false) != kFilterBankOk)
        status_ = Status::malformed;
    else if (bank_.filterBankType != "ParallelFIR")
        status_ = Status::notParallelFir;
    else if (bank_.channelCount != getNumBands())
        status_ = Status::wrongChannelCount;
    else
        status_ = Status::ok;
    applyFilters();
}

/// What is replaced goes to the stand-in, to be freed outside the engine lock.
void BandsplitProcessor::adoptFilterBank(BandsplitProcessor& standIn) {
    std::swap(bank_, standIn.bank_);
    status_ = standIn.status_;
    phaseType_ = standIn.phaseType_;
    linearPhaseMode_ = standIn.linearPhaseMode_;
    // Equal requests mean equal numbers of convolvers, so the index fits both sides.
    for (size_t i = 0; i < convolvers_.size(); ++i)
        convolvers_[i].swapFilters(standIn.convolvers_[i]);
}

void BandsplitProcessor::forgetFilterBank() {
    for (PartitionedConvolver& convolver : convolvers_)
        convolver.deactivate();
    bank_.clear();
    status_ = Status::noBank;
}

/// A bank that fails at one sample rate may still serve another.
bool BandsplitProcessor::holdsSuitableBank() const {
    return status_ == Status::ok || status_ == Status::noFiltersForRate ||
           status_ == Status::unusableFilter || status_ == Status::noPhaseToChoose;
}

/// Falls back on the other phase type, and lets the parameter say so. False when the bank has neither.
bool BandsplitProcessor::syncPhaseMode() {
    // The wanted mode is tried first. If neither fits, the mode and the phase type keep their
    // values.
    for (const bool linear : {linearPhaseMode_, !linearPhaseMode_}) {
        const FilterPhaseType type = linear ? FilterPhaseType::LinearPhase : FilterPhaseType::MinimumPhase;
        if (bank_.hasFilters(sampleRate_, getNumBands(), type)) {
            phaseType_ = type;
            linearPhaseMode_ = linear;
            return true;
        }
    }
    return false;
}

juce::String BandsplitProcessor::getPhaseText() const {
    return phaseType_ == FilterPhaseType::LinearPhase ? "Linear-phase" : "Minimum-phase";
}

void BandsplitProcessor::applyFilters() {
    // Before a prepare the rate is 0: the bank and its status are kept, and prepareToPlay loads
    // the filters later.
    if (sampleRate_ != 0 && holdsSuitableBank())
        status_ = syncPhaseMode() ? loadConvolvers() : Status::noFiltersForRate;
}

BandsplitProcessor::Status BandsplitProcessor::loadConvolvers() {
    std::vector<std::vector<float>> slots(bands_.size());
    int length = 0;
    int delay = 0;
    for (int band = 0; band < getNumBands(); ++band) {
        const FilterBankFilter* filter = bank_.findFilter(band, sampleRate_, phaseType_);
        if (filter == nullptr || !filter->isUsable()) {
            logMessage(kLogError,
                       "The band split cannot use the filter bank '%s': band %d at %d Hz is empty, or "
                       "its taps are out of range",
                       selectedFilterPath_.toRawUTF8(), band, sampleRate_);
            // Returns before a convolver is touched, so they all keep the filters they had.
            return Status::unusableFilter;
        }
        // The file's channels fill the slots backwards: with three bands, channel 0 goes to slot 2
        // and channel 2 to slot 0.
        slots[slots.size() - 1 - static_cast<size_t>(band)] = filter->taps;
        length = std::max(length, filter->tapCount());
        delay = filter->boundedDelay();
    }

    std::vector<const float*> responses;
    for (std::vector<float>& taps : slots) {
        // Shorter filters get zeros at their end, which leave their response as it is. The pointer
        // is taken after the resize, which may move the taps.
        taps.resize(static_cast<size_t>(length));
        responses.push_back(taps.data());
    }
    for (PartitionedConvolver& convolver : convolvers_)
        convolver.setFilters(responses.data(), getNumBands(), length, delay, convolutionBlockSize_);
    return Status::ok;
}

// Counts bands as the file does, so band 0 is the one in the last buffer slot.
float BandsplitProcessor::getBandLowCutoff(int band) const {
    const FilterBankFilter* filter = bank_.findFilter(band, sampleRate_, phaseType_);
    return status_ == Status::ok && filter != nullptr ? static_cast<float>(filter->loCutoff) : -1.0f;
}

void BandsplitProcessor::makeConvolvers(size_t count) {
    convolvers_.clear();
    while (convolvers_.size() < count)
        convolvers_.emplace_back(getNumBands());
}

void BandsplitProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    sampleRate_ = static_cast<int>(sampleRate);
    blockSize_ = samplesPerBlock;
    const int numChannels = std::max(getTotalNumInputChannels(), getTotalNumOutputChannels());
    // Two inputs and six outputs with three bands give 6 / 3 = 2 convolvers. They replace the old
    // ones, so the filters have to be loaded again below.
    makeConvolvers(bands_.empty() ? 0 : static_cast<size_t>(numChannels) / bands_.size());
    if (holdsSuitableBank())
        status_ = syncPhaseMode() ? loadConvolvers() : Status::noPhaseToChoose;
    updateLatency();
}

void BandsplitProcessor::reset() {
    for (PartitionedConvolver& convolver : convolvers_)
        convolver.reset();
    // Transforming the filters again is slow, and only a new block size changes them.
    if (!convolvers_.empty() && convolvers_.front().getBlockSize() != convolutionBlockSize_) {
        applyFilters();
        updateLatency();
    }
}

void BandsplitProcessor::updateLatency() {
    // The convolvers are all loaded alike.
    setLatencySamples(isActive() && !convolvers_.empty() ? convolvers_.front().getLatency() : 0);
    if (delayChangeListener != nullptr)
        delayChangeListener->delayChanged(this, getLatencySamples());
}

void BandsplitProcessor::updateBandSilence() {
    const bool anySolo = std::ranges::any_of(bands_, [](const auto& band) { return band->solo; });
    // Any solo makes mute irrelevant: if only band 1 of three has solo, bands 0 and 2 fall silent,
    // and band 1 plays even when muted.
    for (size_t band = 0; band < bands_.size(); ++band)
        silenced_[band] = anySolo ? !bands_[band]->solo : bands_[band]->mute;
}

void BandsplitProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    const int channelsPerBand = static_cast<int>(convolvers_.size());
    if (!isActive() || buffer.getNumChannels() < channelsPerBand * getNumBands())
        return;
    // Samples beyond the prepared block size stay as they are.
    const int numSamples = std::min(blockSize_, buffer.getNumSamples());
    const int numInputs = getTotalNumInputChannels();
    float* const* const channels = buffer.getArrayOfWritePointers();

    if (numInputs == getTotalNumOutputChannels()) {
        for (int c = 0; c < channelsPerBand; ++c) {
            // With three bands of two channels, c = 1 gathers channels 1, 3 and 5.
            for (int band = 0; band < getNumBands(); ++band)
                bandChannels_[static_cast<size_t>(band)] = channels[band * channelsPerBand + c];
            convolvers_[static_cast<size_t>(c)].process(bandChannels_.data(), numSamples);
        }
    } else if (numInputs <= channelsPerBand) {
        for (int c = 0; c < numInputs; ++c)
            convolvers_[static_cast<size_t>(c)].processSplit(channels, numSamples, c, numInputs);
    }

    // Clearing comes after the filtering, so the convolvers of silenced bands keep running and
    // their history is current when the band returns. With two channels a band, channel 3 belongs
    // to slot 1. Without convolvers the loop does not run, so there is no division by zero.
    for (int c = 0; c < channelsPerBand * getNumBands(); ++c)
        if (silenced_[static_cast<size_t>(c / channelsPerBand)])
            buffer.clear(c, 0, numSamples);
}
