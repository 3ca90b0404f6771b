/// What the manual says about one effect, from a new processor and from its folder in examples/effects.
#pragma once

#include "engine/PluginRegistry.h"

namespace zelvo::docs {

struct EffectPage {
    juce::String summary; ///< One line.
    juce::String text;
};

/// Throws when the folder lacks its README or its preset.
EffectPage describeEffect(const PluginRegistryEntry& entry, const juce::File& exampleFolder);

/// Throws when there is no such file.
juce::String readText(const juce::File& file);

} // namespace zelvo::docs
