/// "sonvale_dsp": device correction with one of the filter files in the asset store's folder "sonvale_dsp/".
/// A filter's index is its place in the store's listing, and its name the item's without the folder.
#pragma once

#include "modules/base/Processor.h"

class sonvale_dspProcessor final : public zdsp::Processor {
public:
    sonvale_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    /// Adds the selection, the bypass gain and every filter file.
    void getDefaultResources(ResourceMap& resources) override;

    juce::StringArray getFilterNames() const;
    /// These three are empty for an index that no filter has.
    juce::String getFilterName(int index) const { return getFilterNames()[index]; }
    juce::String getFilterPath(int index) const { return getFilterPaths()[index]; }
    std::vector<std::uint8_t> readFilterData(int index) const { return readAsset(getFilterPath(index)); }
    /// -1 when there is none.
    int indexOfFilter(const juce::String& name) const { return getFilterNames().indexOf(name); }

    bool storeFilter(const juce::String& name, const void* data, size_t size);
    bool removeFilter(int index);

    /// Filters the whole slices of the buffer's first two channels, in a module of its own.
    static void renderOffline(juce::AudioBuffer<float>& buffer, zdsp::Bytes filterSet, int sampleRate);

private:
    enum { kBypassGain = kEnabled + 1, kSelectedFilter };

    void pushState() override;
    juce::StringArray getFilterPaths() const;

    float bypassGain_ = 1.0f;
    int selectedFilter_ = 0;
};
