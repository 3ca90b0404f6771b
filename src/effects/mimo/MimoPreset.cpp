/*
 * Fills a MimoPreset from a parsed filter file, checking the root and meta data before it changes
 * any field.
 */
#include "effects/mimo/MimoPreset.h"

#include <stdexcept>

void MimoPreset::readFromXml(const juce::XmlElement& root) {
    if (!root.hasTagName("Zelvo"))
        throw std::runtime_error("Zelvo xml tag missing!");
    const juce::XmlElement* metaData = root.getChildByName("MetaData");
    if (metaData == nullptr)
        throw std::runtime_error("Meta data tag missing!");

    // A text whose tag is missing becomes empty.
    const auto textOf = [&](const char* tag) { return metaData->getChildElementAllSubText(tag, {}); };
    author = textOf("Author");
    creationDate = textOf("CreationDate");
    creationTime = textOf("CreationTime");
    fileName = textOf("FileName");
    projectName = textOf("ProjectName");
    workspaceName = textOf("WorkspaceName");
    presetName = textOf("PresetName");
    freeText = textOf("FreeText");

    filter.reset();
    for (const auto* mimo : root.getChildWithTagNameIterator("MIMO")) {
        if (mimo->getBoolAttribute("Compound")) {
            // The filter is put in place before it is read, so that MimoSlot::read() can still use
            // the sets completed before an exception.
            filter.emplace().readFromXml(*mimo);
            return;
        }
    }
}
