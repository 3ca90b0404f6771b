/// The host's view of an instance's presets: positions in the sorted list of their names.
#pragma once

#include "config/Configuration.h"

#include <stdexcept>
#include <string>

namespace zelvo {

inline bool isPresetIndex(const Configuration& instance, int index) {
    return index >= 0 && index < instance.getNumPresets();
}

inline juce::String presetNameAt(const Configuration& instance, int index) {
    if (!isPresetIndex(instance, index))
        throw std::out_of_range("bad preset index: " + std::to_string(index));
    return instance.getPresetNames()[index];
}

inline int presetIndexOf(const Configuration& instance, const juce::String& name) {
    const int index = instance.getPresetNames().indexOf(name);
    if (index < 0)
        throw std::invalid_argument("index for non-existent preset name requested");
    return index;
}

} // namespace zelvo
