/*
 * Runs the stream through one MimoFftConvolver whose filters are borrowed from the active one of
 * four slots. preloadPreset() reads and transforms files without changing the processor and
 * returns a handover that installs them; endParamsUpdate() then reads only the files that the
 * handover did not cover and applies the active slot. lender_ points into a slot, so
 * returnFilters() has to run before a slot or convolver_ is replaced.
 */
#include "effects/mimo/MIMOConvolverProcessor.h"

#include "framework/DecibelText.h"
#include "framework/ParamContainer.h"
#include "zdsp/core/claimed_latency.h"

#include <algorithm>
#include <memory>
#include <utility>

using zelvo::decibelText;
using zelvo::MimoSlot;

namespace {

constexpr const char* kFileNamesTag = "loadedPreset";
// Linear factors for -20 and +20 dB, as 20 * log10(0.1) = -20.
constexpr float kMinOverallGain = 0.1f;
constexpr float kMaxOverallGain = 10.0f;
constexpr float kMinSlotGain = 0.0562341325f; // -25 dB
constexpr float kMaxSlotGain = 17.7827941f;   // +25 dB

MimoSlot::Format formatOf(double sampleRate, int numInputs, int numOutputs) {
    return {static_cast<int>(sampleRate), std::max(numInputs, 1), std::max(numOutputs, 1)};
}

} // namespace

MIMOConvolverProcessor::MIMOConvolverProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : ZelvoPluginProcessor(assets, getTypeName(), 0, 0) {
    if (buildIndex)
        buildParameterIndex();
}

void MIMOConvolverProcessor::declareParams() {
    addBoolParam(kIsEnabled, "isEnabled", enabled_);
    addIntParam(kActivePreset, "activePreset", activeSlot_, 0, kNumSlots - 1);
    addLogFloatParam(kDspGain, "dspGain", overallGain_, kMinOverallGain, kMaxOverallGain);
    addStringParamArray(kLoadedPreset, kFileNamesTag, fileNames_, {}, {.hostVisible = false});
    addLogFloatParamArray(kDspGains, "dspGains", slotGains_, kMinSlotGain, kMaxSlotGain);
}

// Gains are held as linear factors, so the overall and the slot gains are put into decibels here;
// other indexes go to the base class.
const juce::String MIMOConvolverProcessor::getParameterText(int index) {
    if (const ParamGroup* gains = getGroup(kDspGains)) {
        if (index == checkedParam(kDspGain)->getTableIndex())
            return decibelText(overallGain_);
        for (int slot = 0; slot < kNumSlots; ++slot)
            if (index == gains->checkedParam(slot)->getTableIndex())
                return decibelText(slotGains_[slot]);
    }
    return ZelvoPluginProcessor::getParameterText(index);
}

ZelvoPluginProcessor::Handover MIMOConvolverProcessor::preloadPreset(const PresetPreview& preview) {
    const auto format = formatOf(preview.sampleRate, preview.numInputChannels, preview.numOutputChannels);
    auto files = std::make_shared<std::array<ReadFile, kNumSlots>>();
    // Without values, or without this child, the entries keep an empty name and no slot, and
    // install() then changes nothing.
    if (const auto* names = preview.values ? preview.values->getChildByName(kFileNamesTag) : nullptr)
        for (int index = 0; index < kNumSlots; ++index)
            (*files)[index] = readFile(names->getStringAttribute(juce::String(index)), format);

    // The handover only swaps. The replaced slots end up in `files` and are freed with the last
    // copy of the handover, not while it runs.
    return [this, files] {
        for (int index = 0; index < kNumSlots; ++index)
            install(index, (*files)[index]);
        preloaded_ = true;
    };
}

void MIMOConvolverProcessor::endParamsUpdate() {
    // The flag counts for one update only. An update without a preload reads its files again, even
    // under unchanged names.
    const bool preloaded = std::exchange(preloaded_, false);
    for (int index = 0; index < kNumSlots; ++index) {
        if (fileNames_[index].isEmpty())
            continue;
        // After a preload, only a name other than the one last tried is read. install() notes a
        // name even if its file failed, so a bad file is not tried twice.
        if (!preloaded || fileNames_[index] != lastReadNames_[index]) {
            ReadFile file = readFile(fileNames_[index], currentFormat());
            install(index, file);
        }
        getGroup(kLoadedPreset)
            ->checkedParam(index)
            ->notifyOwnerAndMarkChanged(false, ChangeSource::internal);
    }
    applyActivePreset();
}

MIMOConvolverProcessor::ReadFile MIMOConvolverProcessor::readFile(const juce::String& name,
                                                                  const MimoSlot::Format& format) const {
    ReadFile file{name, std::nullopt};
    if (name.isNotEmpty() && getAssets() != nullptr)
        file.slot = MimoSlot::read(*getAssets(), name);
    // Transforms ahead, so that applyActivePreset() finds the filters ready as long as the format
    // is the same.
    if (file.slot)
        file.slot->transformedFor(format);
    return file;
}

/// Leaves the old slot in `file`, to be freed by the caller.
void MIMOConvolverProcessor::install(int index, ReadFile& file) {
    if (file.name.isNotEmpty())
        lastReadNames_[index] = file.name;
    if (file.slot) {
        // The lent filters may belong to this very slot; swapping first would send them back to
        // the wrong one. endParamsUpdate() borrows again afterwards.
        returnFilters();
        std::swap(slots_[index], *file.slot);
    }
}

void MIMOConvolverProcessor::returnFilters() {
    // Clearing lender_ makes a second call harmless; a second exchange would take the filters out
    // of the slot again.
    if (lender_ != nullptr)
        convolver_.exchangeFilters(*std::exchange(lender_, nullptr));
}

bool MIMOConvolverProcessor::applyActivePreset() {
    returnFilters();
    lender_ = slots_[activeSlot_].transformedFor(currentFormat());
    if (lender_ != nullptr)
        convolver_.exchangeFilters(*lender_);
    // Or the block that it holds would be played when filters come back.
    if (!convolver_.isLoaded())
        convolver_.reset();
    reportLatency();
    return convolver_.isLoaded();
}

// Takes the channel counts from the convolver, thus as last prepared, not from the processor's
// present layout.
MimoSlot::Format MIMOConvolverProcessor::currentFormat() const {
    return formatOf(getSampleRate(), convolver_.getMaxInputs(), convolver_.getMaxOutputs());
}

void MIMOConvolverProcessor::reportLatency() {
    int latency = convolver_.isLoaded() ? convolver_.getBlockSize() : 0;
    if (const MimoFilter* filter = slots_[activeSlot_].getFilter(); filter && filter->hasSmoothingLag())
        latency += zdsp::usable_lag(getSampleRate() * (filter->getSmoothingLag() / 1000.0f));
    // While inactive, processBlock() does not use the convolver and the audio passes undelayed,
    // hence 0.
    setLatencySamples(isActive() ? latency : 0);
}

void MIMOConvolverProcessor::prepareToPlay(double, int) {
    // Has to come first: a new convolver_ would otherwise destroy the filters that the old one has
    // on loan.
    returnFilters();
    const auto format = formatOf(getSampleRate(), getTotalNumInputChannels(), getTotalNumOutputChannels());
    if (format != currentFormat())
        convolver_ = MimoFftConvolver(MimoSlot::kFftSize, format.numInputs, format.numOutputs);
    // Prepares every slot, not just the active one, so that a later change of slot need not
    // transform.
    for (MimoSlot& slot : slots_)
        slot.transformedFor(format);
    applyActivePreset();
    convolver_.reset();
}

void MIMOConvolverProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    const int numInputs = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
    // The overall gain applies even when inactive, the slot's gain only when active.
    buffer.applyGain(isActive() ? slotGains_[activeSlot_] * overallGain_ : overallGain_);
    if (isActive() && convolver_.isLoaded()) {
        convolver_.process(buffer.getArrayOfWritePointers(), buffer.getNumSamples(), numInputs, nullptr,
                           numOutputs, false);
    } else {
        // Channels past the inputs carry none of the stream: with 2 inputs and 6 channels, 2 to 5
        // are silenced.
        for (int channel = numInputs; channel < buffer.getNumChannels(); ++channel)
            buffer.clear(channel, 0, buffer.getNumSamples());
    }
}
