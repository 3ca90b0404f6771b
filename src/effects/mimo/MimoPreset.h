/// A MIMO filter file: descriptive texts and at most one filter. It is read from XML, and converts to and
/// from the `preset_m` message in which the DSP core's modules take their filters.
/// Every failure is a std::runtime_error.
#pragma once

#include "effects/mimo/MimoFilter.h"

#include <optional>

struct MimoPreset {
    /// A wrong root or missing meta data changes nothing; any later error leaves a partly filled filter.
    void readFromXml(const juce::XmlElement& root);

    /// Replaces everything, or on failure nothing.
    void readFromMessage(juce::InputStream& stream);
    /// Of the texts only `presetName` is written, up to 31 bytes of it. The filter needs a smoothing lag.
    void writeAsMessage(juce::OutputStream& stream) const;

    /// Null when the file has no compound "MIMO" element.
    const MimoFilter* getFilter() const { return filter ? &*filter : nullptr; }

    juce::String author;
    juce::String creationDate;
    juce::String creationTime;
    juce::String fileName;
    juce::String projectName = "--- Empty ---";
    juce::String workspaceName;
    juce::String presetName;
    juce::String freeText;
    std::optional<MimoFilter> filter;
};
