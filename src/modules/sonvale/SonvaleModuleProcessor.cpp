#include "modules/sonvale/SonvaleModuleProcessor.h"

#include "support/Log.h"
#include "zdsp/modules/sonvale/sonvale.h"

using zdsp::Bytes;

namespace {

constexpr const char* kFolder = "sonvale_dsp/";
constexpr float kLowestBypassGain = 0.17782794f; // -15 dB
constexpr int kSelectionResourceId = 3;

zdsp::ModuleFactory moduleFactory() {
    return {zdsp_sonvale_get_memory_size, zdsp_sonvale_init};
}

} // namespace

sonvale_dspProcessor::sonvale_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : Processor(assets, {.typeName = "sonvale_dsp",
                         .factory = moduleFactory(),
                         .enableBlob = zdsp::sonvale::k_enable_blob}) {
    if (buildIndex)
        buildParameterIndex();
}

void sonvale_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "isEnabled", enabled_);
    addLogFloatParam(kBypassGain, "bypassGain", bypassGain_, kLowestBypassGain, 1.0f);
    addIntParam(kSelectedFilter, "selectedFilter", selectedFilter_, 0, 99);
}

void sonvale_dspProcessor::pushState() {
    setModuleParam(zdsp::sonvale::k_bypass_gain_blob, Bytes::of(bypassGain_));
    if (!setModuleParam(zdsp::sonvale::k_filter_set_blob, readFilterData(selectedFilter_)))
        logMessage(kLogError,
                   "sonvale_dsp cannot use the filter '%s': it is damaged, or its coefficients are "
                   "out of range",
                   getFilterPath(selectedFilter_).toRawUTF8());
}

void sonvale_dspProcessor::getDefaultResources(ResourceMap& resources) {
    Processor::getDefaultResources(resources);
    addDefaultsResource(resources, kSelectionResourceId, Bytes::of(selectedFilter_));
    addDefaultsResource(resources, zdsp::sonvale::k_bypass_gain_blob, Bytes::of(bypassGain_));
    const juce::StringArray names = getFilterNames();
    for (int index = 0; index < names.size(); ++index)
        zdsp::addResource(resources, "sonvale-filters/" + names[index].toStdString(), readFilterData(index));
}

juce::StringArray sonvale_dspProcessor::getFilterPaths() const {
    return getAssets() != nullptr ? getAssets()->listNames(kFolder) : juce::StringArray();
}

juce::StringArray sonvale_dspProcessor::getFilterNames() const {
    juce::StringArray names = getFilterPaths();
    for (juce::String& name : names)
        name = name.replace(kFolder, "");
    return names;
}

bool sonvale_dspProcessor::storeFilter(const juce::String& name, const void* data, size_t size) {
    return getAssets() != nullptr && getAssets()->writeData(kFolder + name, data, size);
}

bool sonvale_dspProcessor::removeFilter(int index) {
    return getAssets() != nullptr && getAssets()->remove(getFilterPath(index));
}

void sonvale_dspProcessor::renderOffline(juce::AudioBuffer<float>& buffer, Bytes filterSet, int sampleRate) {
    const zdsp::ModuleInstance module(moduleFactory());
    const auto send = [&](int blobId, Bytes bytes) {
        module.ops().set_param(module.get(), blobId, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    };
    send(zdsp::sonvale::k_enable_blob, Bytes::of(std::int32_t{1}));
    send(zdsp::sonvale::k_filter_set_blob, filterSet);
    module.ops().prepare(module.get(), kNumChannels, kNumChannels, sampleRate, 4 * kSliceFrames);

    const int numChannels = std::min(buffer.getNumChannels(), kNumChannels);
    for (int start = 0; start + kSliceFrames <= buffer.getNumSamples(); start += kSliceFrames) {
        std::array<float*, kNumChannels> channels{};
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel] = buffer.getWritePointer(channel, start);
        zdsp_io_buffer io = zdsp::make_io_buffer(channels.data(), numChannels, kSliceFrames);
        module.ops().process(module.get(), &io);
    }
}
