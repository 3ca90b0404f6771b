#include "config/document/ExportVersion.h"

#include "support/xml/IntAttribute.h"

ExportVersion ExportVersion::fromXml(const juce::XmlElement& element) {
    return {.date = juce::Time(element.getStringAttribute("date").getLargeIntValue()),
            .extra = element.getStringAttribute("extra"),
            .revision = element.getStringAttribute("revision"),
            .major = zelvo::intAttribute(element, "major"),
            .minor = zelvo::intAttribute(element, "minor"),
            .patch = zelvo::intAttribute(element, "patch")};
}

std::unique_ptr<juce::XmlElement> ExportVersion::toXml() const {
    auto element = std::make_unique<juce::XmlElement>(kTag);
    element->setAttribute("date", juce::String(date.toMilliseconds()));
    element->setAttribute("major", major);
    element->setAttribute("minor", minor);
    element->setAttribute("patch", patch);
    element->setAttribute("extra", extra);
    element->setAttribute("revision", revision);
    return element;
}

bool ExportVersion::operator==(const ExportVersion& other) const {
    return major == other.major && minor == other.minor && patch == other.patch && extra == other.extra;
}

ExportVersion getRuntimeVersion() {
    return {.extra = {}, .revision = ZELVO_REVISION, .major = 3, .minor = 0, .patch = 9};
}

juce::String versionToText(const ExportVersion& version) {
    const juce::String numbers = versionToShortText(version);
    return version.hasNoExtra() ? numbers : numbers + "-" + version.extra;
}

juce::String versionToShortText(const ExportVersion& version) {
    return juce::String(version.major) + "." + juce::String(version.minor) + "." +
           juce::String(version.patch);
}

bool isCompatible(const ExportVersion& document) {
    const ExportVersion runtime = getRuntimeVersion();
    if (document.hasNoExtra() && runtime.hasNoExtra())
        return document.major == runtime.major && document.minor == runtime.minor;
    return document == runtime;
}
