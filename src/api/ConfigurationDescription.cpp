/*
 * Flattens a configuration into a plain C record whose pointers lead into storage owned by the
 * same object. The constructor copies the channel counts and sample rates first, refusing values
 * below 1, then gathers the texts and their pointer arrays, and fills the record last, when the
 * arrays have stopped growing. The pointers hold only while the object lives, and a copied record
 * would still lead into the original.
 */
#include "api/ConfigurationDescription.h"

#include "config/Configuration.h"

#include <cstddef>
#include <stdexcept>

// Hosts that are already built read the record as eleven 32-bit words.
#if UINTPTR_MAX == UINT32_MAX
static_assert(offsetof(ZelvoConfigurationInfo, name) == 0);
static_assert(offsetof(ZelvoConfigurationInfo, numOutputChannels) == 4);
static_assert(offsetof(ZelvoConfigurationInfo, inputChannelCounts) == 8);
static_assert(offsetof(ZelvoConfigurationInfo, numInputChannelCounts) == 12);
static_assert(offsetof(ZelvoConfigurationInfo, sampleRates) == 16);
static_assert(offsetof(ZelvoConfigurationInfo, numSampleRates) == 20);
static_assert(offsetof(ZelvoConfigurationInfo, processorNames) == 24);
static_assert(offsetof(ZelvoConfigurationInfo, numProcessors) == 28);
static_assert(offsetof(ZelvoConfigurationInfo, presetNames) == 32);
static_assert(offsetof(ZelvoConfigurationInfo, numPresets) == 36);
static_assert(offsetof(ZelvoConfigurationInfo, volumePosition) == 40);
static_assert(sizeof(ZelvoConfigurationInfo) == 44);
#endif

namespace zelvo {
namespace {

std::vector<int> positiveValues(const juce::SortedSet<int>& ascending, const char* complaint) {
    // `getFirst` gives 0 for an empty set, so without the first test an empty set would be
    // refused. As the set is sorted, its lowest value speaks for the rest: {0, 2} throws, {1, 2}
    // passes.
    if (!ascending.isEmpty() && ascending.getFirst() < 1)
        throw std::domain_error(complaint);
    return {ascending.begin(), ascending.end()};
}

template <class Element>
Element* dataOrNull(std::vector<Element>& elements) {
    // What `data()` returns for an empty vector is unspecified, so null goes with a count of 0.
    return elements.empty() ? nullptr : elements.data();
}

} // namespace

ConfigurationDescription::ConfigurationDescription(const Configuration& configuration)
    : inputChannelCounts_(positiveValues(configuration.getInputChannelCounts(),
                                         "a supported input channel number must be positive")),
      sampleRates_(positiveValues(configuration.getSampleRates(),
                                  "a supported sample rate must be a positive number")) {
    // A list does not move its elements as it grows, so each pointer stays valid. A vector could
    // move short strings, whose characters may lie inside the string object.
    const auto keep = [this](const juce::String& text) {
        return texts_.emplace_back(text.toStdString()).data();
    };
    for (int index = 0; index < configuration.getNumProcessors(); ++index)
        processorNames_.push_back(keep(configuration.getProcessor(index)->getName()));
    for (const juce::String& name : configuration.getPresetNames())
        presetNames_.push_back(keep(name));

    info_ = {
        .name = keep(configuration.getName()),
        .numOutputChannels = configuration.getNumOutputChannels(),
        .inputChannelCounts = dataOrNull(inputChannelCounts_),
        .numInputChannelCounts = static_cast<int>(inputChannelCounts_.size()),
        .sampleRates = dataOrNull(sampleRates_),
        .numSampleRates = static_cast<int>(sampleRates_.size()),
        .processorNames = dataOrNull(processorNames_),
        .numProcessors = static_cast<int>(processorNames_.size()),
        .presetNames = dataOrNull(presetNames_),
        .numPresets = static_cast<int>(presetNames_.size()),
        .volumePosition = configuration.getVolumePosition(),
    };
}

} // namespace zelvo
