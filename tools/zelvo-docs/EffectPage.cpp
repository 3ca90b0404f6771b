/*
 * Composes the Markdown page of one effect and its one-line summary. describeEffect() creates a
 * processor, takes the notes from the example's README, then appends the parameters, the mappings
 * and the preset. The mapping step applies values to the processor, so the instance serves this
 * page alone and is dropped afterwards.
 */
#include "EffectPage.h"

#include "MappingTable.h"
#include "ParameterTables.h"
#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"

#include <stdexcept>

namespace zelvo::docs {
namespace {

juce::String parametersSection(const ZelvoPluginProcessor& processor) {
    const juce::String tables = parameterTables(processor);
    // Each table's title starts with a newline of its own, so only the "None." text has to bring
    // one.
    return "\n## Parameters\n" + (tables.isEmpty() ? "\nNone.\n" : tables);
}

juce::String mappingsSection(ZelvoPluginProcessor& processor) {
    const juce::String title = "\n## Mappings\n\n";
    if (processor.getModuleId() == 0)
        return title + "It has no module id, so mappings cannot reach it.\n";
    const juce::String id = title + "Module id " + juce::String(processor.getModuleId());
    if (processor.getModuleParameters().empty())
        return id + ", with no mappable parameters.\n";
    return id + ".\n\n" + mappingTable(processor);
}

juce::String presetSection(const juce::File& folder) {
    const juce::String path = "examples/effects/" + folder.getFileName();
    const bool hasAssets =
        folder.getChildFile("assets").exists() || folder.getChildFile("make_assets.py").exists();
    return "\n## A working preset\n\nFrom [" + path + "](../../" + path + ")" +
           (hasAssets ? ", which also supplies its assets" : "") + ".\n\n```xml\n" +
           readText(folder.getChildFile("preset.xml")) + "```\n";
}

} // namespace

EffectPage describeEffect(const PluginRegistryEntry& entry, const juce::File& exampleFolder) {
    // Declared before the processor, which is created with its address, so that it is destroyed
    // after it.
    ZelvoPluginProcessorMemoryAssets assets;
    const auto processor = entry.creator(&assets);
    // The longer prefix goes first: the shorter one matches it too, and would turn a link to
    // docs/effects/eq.md into ../effects/eq.md instead of eq.md.
    const juce::String notes = readText(exampleFolder.getChildFile("README.md"))
                                   .replace("](../../../docs/effects/", "](")
                                   .replace("](../../../docs/", "](../");

    juce::String text = "<!-- Written by `make docs`. Edit the code or the example's folder instead. -->\n";
    text << "# " << entry.typeName << "\n\n" << notes;
    text << parametersSection(*processor);
    text << mappingsSection(*processor);
    text << presetSection(exampleFolder);
    text << "\n[How to read this page](README.md)\n";
    // Notes without a blank line become the summary as a whole.
    return {notes.upToFirstOccurrenceOf("\n\n", false, false).trim().replaceCharacter('\n', ' '), text};
}

juce::String readText(const juce::File& file) {
    if (!file.existsAsFile())
        throw std::runtime_error("missing: " + file.getFullPathName().toStdString());
    return file.loadFileAsString();
}

} // namespace zelvo::docs
