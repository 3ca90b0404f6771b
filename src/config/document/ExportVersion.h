/// The library version that a document was written for, and the rule for which versions this library reads.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/// The version of the C interface. It is logged, never compared.
inline constexpr const char* kApiVersion = "2.0.5";

struct ExportVersion {
    static constexpr const char* kTag = "ExportVersion";

    /// Absent attributes read as 0 or empty.
    static ExportVersion fromXml(const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> toXml() const;

    bool hasNoExtra() const { return extra.isEmpty(); }

    /// Date and revision do not count.
    bool operator==(const ExportVersion& other) const;

    juce::Time date = juce::Time::getCurrentTime();
    /// A pre-release or variant label; empty for a release.
    juce::String extra = "unknown";
    juce::String revision;
    int major = 0;
    int minor = 0;
    int patch = 0;
};

/// This library's version, dated now.
ExportVersion getRuntimeVersion();

/// For example "2.1.0-beta", and "2.1.0".
juce::String versionToText(const ExportVersion& version);
juce::String versionToShortText(const ExportVersion& version);

/// Releases agree when major and minor do; anything else must match exactly.
bool isCompatible(const ExportVersion& document);
