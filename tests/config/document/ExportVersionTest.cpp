/*
 * Checks how a version is read from XML attributes, turned into text, compared and written back. A
 * table of attribute strings covers text and compatibility, and a second test covers the round
 * trip and equality.
 */
#include "config/document/ExportVersion.h"

#include <gtest/gtest.h>

namespace {

ExportVersion versionWith(const juce::String& attributes) {
    return ExportVersion::fromXml(*juce::parseXML("<ExportVersion " + attributes + "/>"));
}

// Compatible here means 3.0 with any patch and no extra. A missing minor counts as 0, and revision
// affects neither the text nor the result.
TEST(ExportVersion, OnlyReleasesOfTheSameMinorVersionAreCompatible) {
    const struct {
        const char* attributes;
        const char* text;
        bool compatible;
    } cases[] = {
        {"major='3' minor='0' patch='1'", "3.0.1", true},
        {"major='3' patch='12' revision='abc'", "3.0.12", true},
        {"major='3' minor='0' patch='9' extra='rc1'", "3.0.9-rc1", false},
        {"major='3' minor='1' patch='0'", "3.1.0", false},
        {"major='2' minor='0' patch='9'", "2.0.9", false},
        {"", "0.0.0", false},
    };
    for (const auto& [attributes, text, compatible] : cases) {
        EXPECT_EQ(versionToText(versionWith(attributes)), text);
        EXPECT_EQ(isCompatible(versionWith(attributes)), compatible) << text;
    }
}

TEST(ExportVersion, KeepsEveryFieldThroughXmlButComparesOnlyTheVersion) {
    // The date is read past the blank and the plus sign up to the first letter, and is written
    // back as bare digits.
    const auto version =
        versionWith("revision='r' extra='beta' patch='1' minor='4' major='2' date=' +1700000000123ms'");
    EXPECT_EQ(
        version.toXml()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        R"(<ExportVersion date="1700000000123" major="2" minor="4" patch="1" extra="beta" revision="r"/>)");
    // This side has no date or revision, and equality must still hold; extra is compared with
    // regard to case.
    EXPECT_TRUE(version == versionWith("major='2' minor='4' patch='1' extra='beta'"));
    EXPECT_TRUE(version != versionWith("major='2' minor='4' patch='1' extra='Beta'"));
}

} // namespace
