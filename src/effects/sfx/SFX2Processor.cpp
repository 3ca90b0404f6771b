/*
 * Plays the selected preset of an SFX project through renderer_, or the delayed input through
 * bypass_ when inactive or without filters. A new selection is only marked as pending and faded;
 * processBlock() loads it once no fade-out is running. Filters are transformed ahead into
 * preload_, whose `source` names the coefficient set they were made from. When the effect is
 * switched on or off, both paths run until fade_ has finished the crossfade.
 */
#include "effects/sfx/SFX2Processor.h"

#include "effects/preset_enum/PresetEnum.h"
#include "support/Log.h"
#include "support/xml/GuardedXml.h"
#include "support/xml/IntAttribute.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kSelectionName = "selectedFilter";

// Blocks with any other channel count are left untouched; bypassed_ is prepared for no more than
// kMaxInputs channels.
bool hasSupportedChannels(const juce::AudioBuffer<float>& buffer) {
    return buffer.getNumChannels() >= SFXRenderer::kNumOutputs &&
           buffer.getNumChannels() <= SFXRenderer::kMaxInputs;
}

} // namespace

SFX2Processor::SFX2Processor(IZelvoPluginProcessorAssets* assets)
    : ZelvoPluginProcessor(assets, getTypeName(), 0, 0) {
    if (assets != nullptr)
        if (const juce::StringArray projects = assets->listNames("SFX/"); !projects.isEmpty())
            loadProject(projects[0]);
    buildParameterIndex();
}

void SFX2Processor::declareParams() {
    addBoolParam(kIsEnabled, "isEnabled", enabled_);
    addIntParam(kSelectedFilter, kSelectionName, selection_, 0, kMaxSelection);
    addStringParam(kLoadedProjectPath, "loadedProjectPath", projectPath_, {.hostVisible = false});
}

// Gives 1 only when the asset cannot be opened. A project that cannot be used is logged, and the
// current one stays.
int SFX2Processor::loadProject(const juce::String& assetName) {
    const auto stream = getAssets() != nullptr ? getAssets()->createInputStream(assetName) : nullptr;
    if (stream == nullptr)
        return 1;

    SFXProject project;
    if (project.readFromXml(zelvo::parseXml(stream->readEntireStreamAsString()).get()) == 0) {
        // `source` points into the old project, so it must go before that project is replaced.
        preload_ = {};
        project_ = std::move(project);
        projectPath_ = assetName;
        // The new project may have fewer presets than the old one.
        if (!project_.hasPreset(selection_))
            selection_ = 0;
        SFX2Processor::paramChanged(kSelectedFilter, ChangeSource::internal);
    } else {
        logMessage(kLogError,
                   "SFX cannot use the project '%s': it is damaged, or its filters are out of range",
                   assetName.toRawUTF8());
    }
    return 0;
}

juce::String SFX2Processor::getPresetListAsEnum(const juce::String& listName) {
    juce::StringArray names;
    for (int index = 0; index < project_.getNumPresets(); ++index)
        names.add(project_.getPreset(index).getName());
    return zelvo::presetListAsEnum(zelvo::kSfxPresetEnum, listName, names);
}

void SFX2Processor::paramChanged(int paramIndex, ChangeSource) {
    // A selection that the project does not have leaves the present filters playing.
    if (paramIndex != kSelectedFilter || !project_.hasPreset(selection_))
        return;
    presetPending_ = true;
    // While inactive the filters are not heard, so the change needs no fade.
    if (isActive())
        fade_.fadeOutAndIn();
}

void SFX2Processor::endParamsUpdate() {
    // An update that keeps the selection causes no reload and no dip in level.
    if (selection_ != selectionBeforeUpdate_)
        paramChanged(kSelectedFilter, ChangeSource::internal);
}

void SFX2Processor::activeStateChanged() {
    if (isActive())
        fade_.fadeIn();
    else
        fade_.fadeOut();
}

// Null when the preset is missing or has no set for the rate, which is cut to whole hertz. The
// pointer leads into project_ and ends with it.
const SFXCoefficientSet* SFX2Processor::findSet(int index, double sampleRate) const {
    if (!project_.hasPreset(index))
        return nullptr;
    return project_.getPreset(index).findCoefficientSet(static_cast<int>(sampleRate));
}

SFX2Processor::Preload SFX2Processor::transform(const SFXCoefficientSet* set) {
    return {set, set != nullptr ? std::make_unique<SFXRenderer::Filters>(*set) : nullptr};
}

ZelvoPluginProcessor::Handover SFX2Processor::preloadSelection(int index, double sampleRate) {
    // The capture is evaluated now, so the slow transform is done before the handover exists.
    // Running the handover just swaps, and the old filters are freed along with it.
    return [this, preload = std::make_shared<Preload>(transform(findSet(index, sampleRate)))] {
        std::swap(preload_, *preload);
    };
}

ZelvoPluginProcessor::Handover SFX2Processor::preloadPreset(const PresetPreview& preview) {
    const int index = preview.values != nullptr ? zelvo::intAttribute(*preview.values, kSelectionName) : 0;
    // Clamped to the range declared for the parameter, as the value comes straight from the stored
    // preset.
    return preloadSelection(std::clamp(index, 0, kMaxSelection), preview.sampleRate);
}

void SFX2Processor::loadPendingPreset() {
    // Cleared even if no set is found, or the search would be repeated in every block.
    presetPending_ = false;
    const SFXCoefficientSet* set = findSet(selection_, getSampleRate());
    if (set == nullptr)
        return;
    // Transforms within the audio block only if nothing was prepared for this set.
    if (preload_.source != set)
        preload_ = transform(set);
    renderer_.load(*preload_.filters);
    // Marks the preload as used up; the next load transforms anew unless preload_ has been filled
    // again.
    preload_.source = nullptr;
}

void SFX2Processor::prepareToPlay(double sampleRate, int maxBlockLength) {
    renderer_.prepare(maxBlockLength);
    preload_ = transform(findSet(selection_, sampleRate));
    // The first block then loads the filters, even if the selection is unchanged.
    presetPending_ = true;
    bypassed_.setSize(SFXRenderer::kMaxInputs, maxBlockLength);
    fade_.setSampleRate(sampleRate);
    // The same whether active or not, because the bypass path is delayed too.
    setLatencySamples(SFXRenderer::kLatency);
    reset();
}

// Also ends a running fade or crossfade, so that the next block starts in a settled state.
void SFX2Processor::reset() {
    renderer_.reset();
    bypass_.clear();
    fade_.stop();
    clearActiveStateChanged();
}

void SFX2Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    if (!hasSupportedChannels(buffer))
        return;
    for (int channel = numInputsIn(buffer); channel < buffer.getNumChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
    // During a fade-out the old preset is still heard, so the new one has to wait.
    if (presetPending_ && fade_.getState() != FadeRecord::State::fadingOut)
        loadPendingPreset();

    const bool crossfades = isActiveStateChanged();
    const bool renders = renderer_.isLoaded() && (isActive() || crossfades);
    // The bypass signal is needed as the output, as the other side of a crossfade, or as an input
    // for a renderer without early filters. It must be ready before processActive().
    const bool bypasses = !renders || crossfades || !renderer_.hasEarlyFilters();
    usePaths(renders, bypasses);

    if (bypasses) {
        // Reuses the memory set aside in prepareToPlay() as long as the block fits.
        bypassed_.makeCopyOf(buffer, true);
        processBlockBypassed(bypassed_, midi);
    }
    if (renders)
        processActive(buffer);
    else
        buffer.makeCopyOf(bypassed_, true);
    // False ends the crossfade, so that the next block runs only the paths it needs.
    if (!fade_.applyFadeRamp(buffer, crossfades ? &bypassed_ : nullptr))
        clearActiveStateChanged();
}

/// A path that has stood still holds old audio, which must not be heard.
void SFX2Processor::usePaths(bool renderer, bool bypass) {
    // The exchange stands first so that the flag is updated in every call; the reset happens only
    // when the path starts up again.
    if (!std::exchange(rendererRuns_, renderer) && renderer)
        renderer_.reset();
    if (!std::exchange(bypassRuns_, bypass) && bypass)
        bypass_.clear();
}

int SFX2Processor::numInputsIn(const juce::AudioBuffer<float>& buffer) const {
    // The buffer may hold fewer channels than the processor has inputs.
    return std::min(getTotalNumInputChannels(), buffer.getNumChannels());
}

void SFX2Processor::processActive(juce::AudioBuffer<float>& buffer) {
    renderer_.process(buffer, numInputsIn(buffer), bypassed_);
}

void SFX2Processor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    // Tested here as well, because this method can be called without processBlock().
    if (hasSupportedChannels(buffer))
        bypass_.process(buffer, numInputsIn(buffer));
}
