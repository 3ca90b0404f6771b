/*
 * Runs the stream through convolvers built from the filter in force, or only through a gain when
 * there are none or the effect is off. Choosing a filter sets the current filter and a rebuild
 * flag; the next block that is not in a fade-out builds, and takes convolvers made ahead if their
 * recipe still matches. The load calls read and build without the engine lock and hold it only to
 * swap the results in. The filtered and the bypassed sound have separate gains, which can both be
 * raised to the volume level.
 */
#include "effects/sonvale/SonvaleProcessor.h"

#include "effects/preset_enum/PresetEnum.h"
#include "effects/sonvale/SonvaleConvolvers.h"
#include "framework/DecibelText.h"
#include "support/GainRamp.h"
#include "support/Log.h"
#include "support/xml/GuardedXml.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr const char* kFolder = "Sonvale/";
constexpr const char* kPathAttribute = "selectedFilterPath";
constexpr float kFadeMs = 200.0f;
constexpr float kMinMultiplicator = 0.17782794f;      // -15 dB
constexpr float kMaxFilterMultiplicator = 3.1622777f; // +10 dB
constexpr int kFileLineLength = 60;

/// The host does not see the path.
enum HostParameter { kHostIsEnabled, kHostBypassMultiplicator, kHostFilterMultiplicator };

QuavFilter::Ptr readFilter(const juce::XmlElement& root) {
    const QuavFilter::Ptr filter = new QuavFilter({}, 0);
    return filter->readFromXml(root, false) ? filter : nullptr;
}

/// `kind` is "filter" or "custom filter".
void logRefusal(const char* kind, const juce::String& name) {
    logMessage(kLogError,
               "Sonvale cannot use the %s '%s': it is damaged, or its coefficients are out of range", kind,
               name.toRawUTF8());
}

/// Null for a stream that has not been prepared.
std::shared_ptr<SonvaleConvolvers> preload(const SonvaleConvolvers::Recipe& recipe) {
    // A null preload never matches a recipe, so the build then makes its own convolvers.
    return recipe.sampleRate > 0 ? std::make_shared<SonvaleConvolvers>(recipe) : nullptr;
}

} // namespace

SonvaleProcessor::SonvaleProcessor(IZelvoPluginProcessorAssets* assets)
    : ZelvoPluginProcessor(assets, getTypeName(), 1, 2), fade_(kFadeMs) {
    rescanFilters();
    buildParameterIndex();
}

// Parameters

void SonvaleProcessor::declareParams() {
    addBoolParam(kIsEnabled, "isEnabled", enabled_);
    // The range ends at 0 dB, so this setting only lowers the bypassed sound; compensation can
    // raise it again.
    addLogFloatParam(kBypassMultiplicator, "bypassMultiplicator", bypassPath_.multiplicator,
                     kMinMultiplicator, 1.0f);
    addStringParam(kSelectedFilterPath, kPathAttribute, selectedFilterPath_, {.hostVisible = false});
    // Every build takes it from the filter's file.
    addLogFloatParam(kFilterMultiplicator, "filterMultiplicator", filterPath_.multiplicator,
                     kMinMultiplicator, kMaxFilterMultiplicator, {.stored = Stored::nowhere});
    addBoolParam(kMinimumPhase, "minphase", minimumPhase_);
    // Stored tunings depend on this spelling.
    addBoolParam(kCompensateBypassGain, "compensateBypassGoin", compensateBypassGain_);
}

// Changes from an internal source do not touch the filter object. Others are also written into the
// filter in force, which the next build reads.
void SonvaleProcessor::paramChanged(int paramIndex, ChangeSource source) {
    const auto editsFilter = [&] { return source != ChangeSource::internal && currentFilter_ != nullptr; };
    switch (paramIndex) {
    case kBypassMultiplicator:
    case kCompensateBypassGain:
        updateCompensationGains();
        break;
    case kSelectedFilterPath:
        applySelectedPath();
        break;
    case kFilterMultiplicator:
        updateCompensationGains();
        if (editsFilter()) {
            // The build copies the gain from the filter back into the parameter, so an edit kept
            // only in the parameter would be lost.
            currentFilter_->setFilterGain(filterPath_.multiplicator);
            rebuildRequested_ = true;
        }
        break;
    case kMinimumPhase:
        // Carries the phase to the next build that has a filter, even if none is in force now.
        phaseOverride_ = true;
        // This comes before the edit below because it may change which filter is in force, and the
        // preference must go to the one that will be built.
        applySelectedPath();
        if (editsFilter()) {
            currentFilter_->setMinimumPhasePreferred(minimumPhase_);
            rebuildRequested_ = true;
        }
        break;
    default:
        break;
    }
}

// Does for a whole preset what `paramChanged` does for single values. The gains come after the
// filter is chosen, and the latency last.
void SonvaleProcessor::endParamsUpdate() {
    applySelectedPath();
    updateCompensationGains();
    reportLatency(); // A preset switches the effect without `activeStateChanged`.
}

const juce::String SonvaleProcessor::getParameterText(int index) {
    switch (index) {
    case kHostIsEnabled:
        return isEnabled() ? "On" : "Off";
    case kHostBypassMultiplicator:
        return zelvo::decibelText(bypassPath_.multiplicator);
    case kHostFilterMultiplicator:
        return zelvo::decibelText(filterPath_.multiplicator);
    default:
        return ZelvoPluginProcessor::getParameterText(index);
    }
}

// The list of filters

void SonvaleProcessor::rescanFilters() {
    filters_.clear();
    if (getAssets() == nullptr)
        return;
    // Items that are not XML are passed over silently, while XML that is refused as a filter is
    // logged. Neither gets an index.
    for (const juce::String& path : getAssets()->listNames(kFolder))
        if (const QuavFilter::Ptr filter = readListedFilter(path))
            filters_.push_back({path, filter});
}

QuavFilter::Ptr SonvaleProcessor::readListedFilter(const juce::String& path) const {
    if (getAssets() == nullptr)
        return nullptr;
    const auto root = zelvo::parseXml(getAssets()->readText(path));
    if (root == nullptr)
        return nullptr; // Not every item need be a filter file.
    QuavFilter::Ptr filter = readFilter(*root);
    if (filter == nullptr)
        logRefusal("filter", path);
    return filter;
}

void SonvaleProcessor::saveFilters() {
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = kFileLineLength;
    // Without an asset store the list is empty, so the loop never uses the pointer. What is
    // written includes the host's edits of gain and phase, since the filter in force can be the
    // very object in the list.
    for (const ListedFilter& listed : filters_)
        getAssets()->writeText(listed.path, listed.filter->writeToXml(true)->toString(format));
}

juce::String SonvaleProcessor::enumFilters(int index) const {
    return juce::isPositiveAndBelow(index, getNumberOfFilters()) ? filters_[index].filter->getProjectName()
                                                                 : juce::String();
}

juce::String SonvaleProcessor::getPresetListAsEnum(const juce::String& listName) {
    juce::StringArray names;
    for (const ListedFilter& listed : filters_)
        names.add(listed.filter->getProjectName());
    return zelvo::presetListAsEnum(zelvo::kSonvaleFilterEnum, listName, names);
}

int SonvaleProcessor::indexOfPath(const juce::String& path) const {
    const auto found = std::find_if(filters_.begin(), filters_.end(),
                                    [&](const ListedFilter& listed) { return listed.path == path; });
    return found != filters_.end() ? static_cast<int>(found - filters_.begin()) : -1;
}

// Changing the filter

bool SonvaleProcessor::isFilterInForce(int index) const {
    // The path alone is not enough: `loadCustomFilter` replaces the current filter but leaves the
    // path, so only the comparison of the filter objects then fails.
    return juce::isPositiveAndBelow(index, getNumberOfFilters()) &&
           selectedFilterPath_ == filters_[index].path && currentFilter_ == filters_[index].filter;
}

int SonvaleProcessor::loadFilter(int index, const juce::CriticalSection& engineLock) {
    if (!juce::isPositiveAndBelow(index, getNumberOfFilters()))
        return -1;
    ListedFilter& listed = filters_[index];
    // The item may have changed since the list was made; one that no longer reads keeps the filter listed.
    QuavFilter::Ptr filter = readListedFilter(listed.path);
    const bool reread = filter != nullptr;
    // No other thread can reach a filter that was just read, so its phase needs no lock.
    bool prefersMinimumPhase = reread && filter->isMinimumPhasePreferred();
    if (!reread) {
        // Another thread's call may replace the listed filter or set its phase, both under the lock.
        const juce::ScopedLock lock(engineLock);
        filter = listed.filter;
        prefersMinimumPhase = filter->isMinimumPhasePreferred();
    }
    // The slow step, done with no lock held here so that audio can go on with the old filter.
    Convolvers convolvers = buildAside(filter, prefersMinimumPhase, engineLock);

    const juce::ScopedLock lock(engineLock);
    // The earlier preload moves into the local, which was declared before the lock and is
    // therefore destroyed after the lock is released.
    preloaded_.swap(convolvers);
    // The replaced filter is released after the lock, unless a preset's preload still holds it.
    if (reread)
        std::swap(listed.filter, filter);
    // The list must already hold the new filter, since applying the path takes the filter from
    // there. An unchanged path is applied directly, so that an item read again still takes over.
    auto& path = *getTypedParam<PluginParameters::StringParam>(kSelectedFilterPath);
    if (path.get() == listed.path)
        applySelectedPath();
    else
        path.setValueFromUi(listed.path);
    path.setChanged(true);
    return 0;
}

bool SonvaleProcessor::loadCustomFilter(const juce::XmlElement& root,
                                        const juce::CriticalSection& engineLock) {
    // Nothing is changed until the filter has passed these checks. One that reads but has lost
    // blocks is refused too, although a listed filter is not tested for that.
    QuavFilter::Ptr filter = readFilter(root);
    if (filter == nullptr || filter->hasDroppedBlocks()) {
        const auto* quav = root.getChildByName("Quav");
        logRefusal("custom filter",
                   quav != nullptr ? quav->getStringAttribute("ProjectName") : juce::String());
        return false;
    }
    Convolvers convolvers = buildAside(filter, filter->isMinimumPhasePreferred(), engineLock);

    const juce::ScopedLock lock(engineLock);
    preloaded_.swap(convolvers);
    // The selected path is left alone, so `getLoadedFilter` still gives its index. The replaced
    // filter is let go after the lock.
    std::swap(currentFilter_, filter);
    rebuildRequested_ = true;
    fadeToNewFilter();
    return true;
}

// Starts no fade. The old convolvers run until the next build, which then makes none, and the
// sound passes at the bypass gain.
void SonvaleProcessor::clearCustomFilter() {
    currentFilter_ = nullptr;
    rebuildRequested_ = true;
}

ZelvoPluginProcessor::Preload SonvaleProcessor::planPreload(const PresetPreview& preview) {
    const int index =
        preview.values != nullptr ? indexOfPath(preview.values->getStringAttribute(kPathAttribute)) : -1;
    if (index < 0)
        return {};
    // The listed filter and its phase are taken here, under the lock, since loading a filter may read it
    // again and replace it, and the host may have set its phase.
    const QuavFilter::Ptr& filter = filters_[index].filter;
    // Works in three steps: the recipe is fixed now, the returned function builds from it without
    // touching the processor's state, and the function that it returns swaps the result in. The
    // recipe keeps its filter alive even if the list drops it meanwhile; the build then finds
    // another filter in force and discards the preload.
    return [this, recipe = SonvaleConvolvers::Recipe{filter, filter->isMinimumPhasePreferred(),
                                                     static_cast<int>(preview.sampleRate),
                                                     preview.numInputChannels}]() -> Handover {
        Convolvers convolvers = preload(recipe);
        // The swap leaves the earlier preload in the closure, so it is freed with the closure and
        // not during the handover itself.
        return [this, convolvers]() mutable { preloaded_.swap(convolvers); };
    };
}

/// An empty path keeps the filter in force.
bool SonvaleProcessor::selectFilterByPath(const juce::String& path) {
    if (path.isEmpty())
        return true;
    const int index = indexOfPath(path);
    if (index < 0)
        return false;
    currentFilter_ = filters_[index].filter;
    rebuildRequested_ = true;
    return true;
}

// A path that is not listed leaves the filter in force and starts no fade.
void SonvaleProcessor::applySelectedPath() {
    if (!selectFilterByPath(selectedFilterPath_))
        return;
    fadeToNewFilter();
    updateHostDisplay();
}

// Fades

void SonvaleProcessor::fadeToNewFilter() {
    // While the effect is off the filter is not heard, so the next block can build without a
    // fade-out before it.
    if (isActive())
        fade_.fadeOutAndIn();
}

// The fade and the pending switch end together. With the flag left set, `processBlock` would go on
// running both paths.
void SonvaleProcessor::dropFade() {
    fade_.stop();
    clearActiveStateChanged();
}

void SonvaleProcessor::activeStateChanged() {
    reportLatency();
    // Without convolvers the sound takes the bypass path whether on or off, so there is nothing to
    // fade between.
    if (!hasConvolvers())
        dropFade();
    else if (isActive())
        fade_.fadeIn();
    else
        fade_.fadeOut();
}

// Convolvers

SonvaleProcessor::Convolvers SonvaleProcessor::buildAside(const QuavFilter::Ptr& filter,
                                                          bool preferMinimumPhase,
                                                          const juce::CriticalSection& engineLock) const {
    SonvaleConvolvers::Recipe recipe{filter, preferMinimumPhase};
    {
        // Held only to read the stream's format. If that changes before the handover, the recipes
        // differ and the build ignores these convolvers.
        const juce::ScopedLock lock(engineLock);
        recipe.sampleRate = static_cast<int>(getSampleRate());
        recipe.numInputChannels = getTotalNumInputChannels();
    }
    return preload(recipe);
}

void SonvaleProcessor::buildConvolvers() {
    // `releaseResources` clears the member, so this copy keeps the preload alive until it has been
    // compared.
    const Convolvers preloaded = preloaded_;
    releaseResources();
    rebuildRequested_ = false;
    if (currentFilter_ != nullptr) {
        if (std::exchange(phaseOverride_, false))
            currentFilter_->setMinimumPhasePreferred(minimumPhase_);
        const SonvaleConvolvers::Recipe recipe{currentFilter_, currentFilter_->isMinimumPhasePreferred(),
                                               static_cast<int>(getSampleRate()), getTotalNumInputChannels()};
        // Filters are compared as objects, not by content. A preload made for 44100 Hz, say, is
        // dropped when the stream now runs at 48000 Hz, and the convolvers are made here instead.
        convolvers_ = preloaded && preloaded->recipe == recipe ? preloaded
                                                               : std::make_shared<SonvaleConvolvers>(recipe);
        // The lookup may have given the other phase, and the parameter then shows the one in use.
        // A file without channels settles no phase.
        if (currentFilter_->getChannelCount() > 0)
            minimumPhase_ = convolvers_->minimumPhase;
    }
    // After a failed build the gain parameter keeps its value.
    if (convolvers_ && !convolvers_->buildFailed) {
        filterPath_.multiplicator = currentFilter_->getFilterGain();
        checkedParam(kFilterMultiplicator)->setChanged(true);
        checkedParam(kMinimumPhase)->setChanged(true);
        updateCompensationGains();
    }
    // `crossfade` normally ends a switch, but it does not run without convolvers, so a pending
    // switch is ended here.
    if (!hasConvolvers() && isActiveStateChanged())
        dropFade();
    reportLatency();
}

// False before the first build and also after one that had no channels to make.
bool SonvaleProcessor::hasConvolvers() const {
    return convolvers_ && !convolvers_->channels.empty();
}

void SonvaleProcessor::resetConvolvers() {
    if (convolvers_)
        for (FftConvolver& convolver : convolvers_->channels)
            convolver.reset();
}

void SonvaleProcessor::reportLatency() {
    setLatencySamples(convolvers_ && isActive() ? convolvers_->latency : 0);
}

// Gains

void SonvaleProcessor::PathGain::compensateFor(std::optional<float> levelDb) {
    // At a level of -6 dB, about 0.501, a multiplicator of 0.2 gets a compensation of about 2.51
    // and the whole gain is 0.501. A multiplicator of 0.8 would need 0.63, which is raised to 1,
    // so its gain stays 0.8.
    compensation = 1.0f;
    if (levelDb) {
        // The whole gain: the old compensation of a new multiplicator could be 15 dB too loud.
        rampStart = lastGain;
        // A file's gain of 0 cannot be made up for.
        if (const float shortfall = std::pow(10.0f, *levelDb / 20.0f) / multiplicator;
            std::isfinite(shortfall))
            compensation = std::max(shortfall, 1.0f);
    }
    lastGain = multiplicator * compensation;
}

void SonvaleProcessor::updateCompensationGains() {
    for (PathGain* path : {&bypassPath_, &filterPath_})
        path->compensateFor(compensateBypassGain_ ? std::optional(getVolumeLevel()) : std::nullopt);
}

void SonvaleProcessor::applyPathGain(const PathGain& path, juce::AudioBuffer<float>& buffer) {
    const float gain = path.multiplicator * path.compensation;
    if (!path.rampStart) {
        buffer.applyGain(gain);
        return;
    }
    const int numSamples = buffer.getNumSamples();
    const auto ramp = zelvo::GainRamp::between(*path.rampStart, gain, numSamples);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        ramp.apply(buffer.getReadPointer(channel), buffer.getWritePointer(channel), numSamples);
    // The path that is not playing would otherwise ramp from an outdated gain when it is next
    // heard. This comes last because `path` refers to one of the two.
    bypassPath_.rampStart = filterPath_.rampStart = std::nullopt;
}

// Audio

void SonvaleProcessor::prepareToPlay(double sampleRate, int maxBlockSize) {
    // The build comes before `reset`, which then also clears the new convolvers and any fade.
    buildConvolvers();
    fade_.setSampleRate(sampleRate);
    // Sized here so that `crossfade` can reuse the memory for blocks up to this length.
    bypassCopy_.setSize(getTotalNumInputChannels(), maxBlockSize);
    reset();
}

// The current filter stays, so a later build can make the convolvers again.
void SonvaleProcessor::releaseResources() {
    convolvers_.reset();
    preloaded_.reset();
}

void SonvaleProcessor::reset() {
    resetConvolvers();
    bypassPath_.rampStart = filterPath_.rampStart = std::nullopt;
    startsStream_ = true;
    dropFade();
}

void SonvaleProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    // The old filter plays until the fade-out is over; a build before that would bring the new one
    // in while still audible. At 48000 Hz the 200 ms last 9600 samples, so with blocks of 512 the
    // fade-out ends in the nineteenth. The build also goes ahead of the test below, since it can
    // set ramp starts that a new stream must drop.
    if (rebuildRequested_ && fade_.getState() != FadeRecord::State::fadingOut)
        buildConvolvers();
    // Nothing has been heard at the gains from before the latest change: ramping from them could start the
    // stream above the volume.
    if (std::exchange(startsStream_, false))
        bypassPath_.rampStart = filterPath_.rampStart = std::nullopt;

    // While the effect is being switched off it is no longer active, yet the convolvers must run
    // until the crossfade is over.
    const bool filters = hasConvolvers() && (isActive() || isActiveStateChanged());
    // After a spell of bypass they still hold the sound from before it.
    if (!std::exchange(convolversRun_, filters) && filters)
        resetConvolvers();

    // The crossfade applies the fade itself, so it returns before the ramp at the end, which would
    // apply it twice.
    if (filters && isActiveStateChanged()) {
        crossfade(buffer, midi);
        return;
    }
    if (filters)
        processFiltered(buffer);
    else
        processBlockBypassed(buffer, midi);
    fade_.applyFadeRamp(buffer);
}

void SonvaleProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    applyPathGain(bypassPath_, buffer);
}

void SonvaleProcessor::processFiltered(juce::AudioBuffer<float>& buffer) {
    // The smallest count keeps each index inside both the buffer and the convolvers. The gain
    // below still covers all of the buffer's channels.
    const int numChannels =
        std::min({getTotalNumInputChannels(), getTotalNumOutputChannels(), buffer.getNumChannels(),
                  static_cast<int>(convolvers_->channels.size())});
    for (int channel = 0; channel < numChannels; ++channel)
        convolvers_->channels[channel].process(buffer.getWritePointer(channel), buffer.getNumSamples());
    applyPathGain(filterPath_, buffer);
}

void SonvaleProcessor::crossfade(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    const int numChannels = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
    // Keeps no old content and reuses the memory if it is large enough.
    bypassCopy_.setSize(numChannels, buffer.getNumSamples(), false, false, true);
    for (int channel = 0; channel < numChannels; ++channel)
        bypassCopy_.copyFrom(channel, 0, buffer.getReadPointer(channel), buffer.getNumSamples());

    // Filtering overwrites the buffer, so the copy had to be made first. Each path gets its own
    // gain before the two are mixed.
    processFiltered(buffer);
    processBlockBypassed(bypassCopy_, midi);
    // Once the ramp reports that it is done, the next block goes back to a single path.
    if (!fade_.applyFadeRamp(buffer, &bypassCopy_))
        clearActiveStateChanged();
}
