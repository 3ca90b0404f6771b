/*
 * Looks processor types up by name in one map that the static methods share. The map fills itself
 * from the built-in table the first time it is asked for, so lookups and registrations alike find
 * those types present. No lock guards it: `registerPlugin` has to finish before other threads use
 * the registry.
 */
#include "engine/PluginRegistry.h"

#include "engine/BuiltInPlugins.h"
#include "framework/ZelvoPluginProcessor.h"

#include <map>

namespace {

using Entries = std::map<juce::String, PluginRegistryEntry>;

Entries& entries() {
    static Entries table = [] {
        Entries builtIn;
        for (const PluginRegistryEntry& entry : zelvo::builtInPlugins())
            builtIn[entry.typeName] = entry;
        return builtIn;
    }();
    return table;
}

// Makes the fill happen during static initialisation rather than at the first lookup.
[[maybe_unused]] const Entries& filledAtLoad = entries();

} // namespace

void PluginRegistry::registerPlugin(const juce::String& typeName, PluginRegistryEntry::Creator creator,
                                    const juce::String& displayName, std::uint8_t fadeFlag,
                                    std::uint8_t reservedFlag, int maxInputChannels, int maxOutputChannels) {
    entries()[typeName] = {typeName,     creator,          displayName,      fadeFlag,
                           reservedFlag, maxInputChannels, maxOutputChannels};
}

std::unique_ptr<ZelvoPluginProcessor> PluginRegistry::createPlugin(const juce::String& typeName,
                                                                   IZelvoPluginProcessorAssets* assets) {
    const auto found = entries().find(typeName);
    return found == entries().end() ? nullptr : found->second.creator(assets);
}

PluginRegistryEntry PluginRegistry::getPluginInfo(const juce::String& name) {
    // "DelayPlugin" is looked up as "Delay". "FadePlugin" is itself a key, and would be cut to
    // "Fade", which has no built-in row.
    const auto found = entries().find(name == "FadePlugin" ? name : name.replace("Plugin", ""));
    return found == entries().end() ? PluginRegistryEntry{} : found->second;
}

juce::StringArray PluginRegistry::getTypeNames() {
    juce::StringArray names;
    for (const auto& [name, entry] : entries())
        names.add(name);
    return names;
}
