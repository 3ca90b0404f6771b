/// Turns the type names of a configuration into processors. The table is filled when the library loads and
/// only read from then on, so any thread may use it.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

class IZelvoPluginProcessorAssets;
class ZelvoPluginProcessor;

struct PluginRegistryEntry {
    using Creator = std::unique_ptr<ZelvoPluginProcessor> (*)(IZelvoPluginProcessorAssets* assets);

    juce::String typeName;
    Creator creator = nullptr;
    juce::String displayName;

    // These only describe the type. The engine enforces no channel maximum.
    std::uint8_t fadeFlag = 0;
    std::uint8_t reservedFlag = 0;
    int maxInputChannels = 0;
    int maxOutputChannels = 0;
};

class PluginRegistry {
public:
    /// Replaces any entry with the same type name.
    static void registerPlugin(const juce::String& typeName, PluginRegistryEntry::Creator creator,
                               const juce::String& displayName, std::uint8_t fadeFlag,
                               std::uint8_t reservedFlag, int maxInputChannels, int maxOutputChannels);

    /// Null unless the name is exactly that of a registered type.
    static std::unique_ptr<ZelvoPluginProcessor> createPlugin(const juce::String& typeName,
                                                              IZelvoPluginProcessorAssets* assets);

    /// Ignores "Plugin" in the name, except in "FadePlugin". An empty entry when there is no such type.
    static PluginRegistryEntry getPluginInfo(const juce::String& name);

    /// In code-point order.
    static juce::StringArray getTypeNames();
};
