/// Loudspeaker and headphone correction: each channel runs through a long filter from a Quav file, one of
/// the items under "Sonvale/" or one that the host supplies. A new filter takes over between a fade-out and
/// a fade-in of 200 ms each; switching on and off crossfades with the bypassed sound.
#pragma once

#include "effects/sonvale/QuavFilter.h"
#include "framework/FadeRecord.h"
#include "framework/ZelvoPluginProcessor.h"

#include <memory>
#include <optional>
#include <vector>

struct SonvaleConvolvers;

class SonvaleProcessor : public ZelvoPluginProcessor {
public:
    enum Parameter {
        kIsEnabled,
        kBypassMultiplicator,
        kSelectedFilterPath,
        kFilterMultiplicator,
        kMinimumPhase,
        kCompensateBypassGain
    };

    explicit SonvaleProcessor(IZelvoPluginProcessorAssets* assets);

    static juce::String getTypeName() { return "Sonvale"; }

    /// The list is made at construction and never changes.
    int getNumberOfFilters() const { return static_cast<int>(filters_.size()); }
    /// The filter's project name; empty outside the list.
    juce::String enumFilters(int index) const;
    /// The index of the selected path, even while a custom filter stands in for it; -1 if it is not listed.
    int getLoadedFilter() const { return indexOfPath(selectedFilterPath_); }
    /// The listed filter is selected and no custom filter stands in for it.
    bool isFilterInForce(int index) const;

    // While audio runs, call these two without the engine lock and pass it in: they take it only to hand
    // over what they have read and transformed.

    /// 0, or -1 outside the list. Reads the item again and fades over to it, even when it is the filter in
    /// force, so that a changed item is heard.
    int loadFilter(int index, const juce::CriticalSection& engineLock = juce::CriticalSection());
    /// False, and no change, unless the whole filter can be read. A filter with nothing to build, no channel
    /// or no block for the rate, is taken: the sound then passes unfiltered, as it does while switched off.
    bool loadCustomFilter(const juce::XmlElement& root,
                          const juce::CriticalSection& engineLock = juce::CriticalSection());

    /// Leaves no filter in force, not even the selected one.
    void clearCustomFilter();
    /// Writes the listed filters back to the asset store.
    void saveFilters();

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource source) override;
    void endParamsUpdate() override;
    Preload planPreload(const PresetPreview& preview) override;
    void activeStateChanged() override;
    void volumeLevelChanged() override { updateCompensationGains(); }
    const juce::String getParameterText(int index) override;
    juce::String getPresetListAsEnum(const juce::String& listName) override;

    void prepareToPlay(double sampleRate, int maxBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    using Convolvers = std::shared_ptr<SonvaleConvolvers>;

    struct ListedFilter {
        juce::String path;
        /// Its phase preference changes when the host sets the phase, under the lock.
        QuavFilter::Ptr filter;
    };

    /// The gain of the filtered or the bypassed sound.
    struct PathGain {
        float multiplicator = 1.0f;
        float compensation = 1.0f;
        /// The product of the two when the compensation was last worked out.
        float lastGain = 1.0f;
        /// The next block ramps from this gain.
        std::optional<float> rampStart;

        /// Raises the whole gain to the level, if there is one and the gain is lower.
        void compensateFor(std::optional<float> levelDb);
    };

    void rescanFilters();
    /// Null when the item does not read as a filter.
    QuavFilter::Ptr readListedFilter(const juce::String& path) const;
    int indexOfPath(const juce::String& path) const;
    bool selectFilterByPath(const juce::String& path);
    void applySelectedPath();
    void fadeToNewFilter();
    void dropFade();

    Convolvers buildAside(const QuavFilter::Ptr& filter, bool preferMinimumPhase,
                          const juce::CriticalSection& engineLock) const;
    void buildConvolvers();
    bool hasConvolvers() const;
    void resetConvolvers();
    void reportLatency();

    void updateCompensationGains();
    void applyPathGain(const PathGain& path, juce::AudioBuffer<float>& buffer);
    void processFiltered(juce::AudioBuffer<float>& buffer);
    void crossfade(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    juce::String selectedFilterPath_;
    bool minimumPhase_ = true;
    /// The next build takes `minimumPhase_` over the filter's preference.
    bool phaseOverride_ = false;
    bool compensateBypassGain_ = false;
    PathGain bypassPath_;
    PathGain filterPath_;
    /// Until the first block after a reset no gain has been heard, so none is ramped from.
    bool startsStream_ = true;

    std::vector<ListedFilter> filters_;
    /// What the next build uses.
    QuavFilter::Ptr currentFilter_;
    bool rebuildRequested_ = false;
    Convolvers convolvers_;
    bool convolversRun_ = false;
    /// Made ahead of the next build, which takes them if they are still the right ones.
    Convolvers preloaded_;

    FadeRecord fade_;
    juce::AudioBuffer<float> bypassCopy_;
};
