/*
 * Checks how SFXProject turns XML into presets and filter matrices, and what it refuses. The
 * helpers nest: early() makes one filter element, projectWith() wraps it in a one-preset document
 * at 48 kHz, and read() or setWith() parses the result. readFromXml() answers 0 for success and 1
 * for a refusal.
 */
#include "effects/sfx/SFXProject.h"

#include <gtest/gtest.h>

namespace {

using Taps = std::vector<float>;

juce::String projectWith(const juce::String& filters,
                         const juce::String& counts = "InChannelCount='1' OutChannelCount='2'") {
    return "<Zelvo><SFX><Preset><Coefficients Fs='48000' " + counts + ">" + filters +
           "</Coefficients></Preset></SFX></Zelvo>";
}

// The argument also has to end the start tag: it holds further attributes, the closing bracket and
// then the taps.
juce::String early(const juce::String& rest) {
    return "<FIRearly><FIR inChannel='1' outChannel='1' " + rest + "</FIR></FIRearly>";
}

SFXProject read(const juce::String& text) {
    SFXProject project;
    EXPECT_EQ(project.readFromXml(juce::parseXML(text).get()), 0) << text;
    return project;
}

// Returns a copy, made before the temporary project that owns the set is destroyed.
SFXCoefficientSet setWith(const juce::String& filters) {
    return *read(projectWith(filters)).getPreset(0).findCoefficientSet(48000);
}

TEST(SfxProject, ReadsPresetsAndTheirMatrices) {
    // Filter channels count from 1, so inChannel 2 with outChannel 1 lands in row 1, column 0.
    // Channels 3 and 0 lie outside the matrix and are left out. Of the two sets at 48000, the
    // first is found.
    const SFXProject project = read(R"(
        <ZELVO><sfx>
          <Preset/>
          <Preset PresetName="Hall">
            <Coefficients Fs="48000" InChannelCount="2" OutChannelCount="2">
              <FIRearly>
                <FIR inChannel="2" outChannel="1" NbrOfTaps="1">3</FIR>
                <FIR inChannel="3" outChannel="1" NbrOfTaps="1">9</FIR>
                <FIR inChannel="1" outChannel="0" NbrOfTaps="1">9</FIR>
              </FIRearly>
              <FIRlate><FIR outChannel="2" NbrOfTaps="1">4</FIR><FIR outChannel="3"/></FIRlate>
            </Coefficients>
            <Coefficients Fs="48000"/>
          </Preset>
        </sfx></ZELVO>)");
    EXPECT_EQ(project.getName() + " " + project.getCreationDate(), "noname 00.00.00");
    ASSERT_EQ(project.getNumPresets(), 2);
    EXPECT_EQ(project.getPreset(0).getName() + " " + project.getPreset(1).getName(), "noname Hall");
    EXPECT_EQ(project.getPreset(1).findCoefficientSet(44100), nullptr);
    const SFXCoefficientSet& set = *project.getPreset(1).findCoefficientSet(48000);
    EXPECT_EQ(set.getEarlyMatrix(), (MimoFilterMatrix{{{}, {}}, {{3}, {}}}));
    EXPECT_EQ(set.getLateMatrix(), (MimoFilterMatrix{{{}, {4}}}));
    EXPECT_TRUE(set.hasLateFilters());

    // A late filter on the first output alone does not count, while one on the second output alone
    // does, as above.
    EXPECT_FALSE(setWith("<FIRlate><FIR outChannel='1' NbrOfTaps='1'>1</FIR><FIR outChannel='2'/></FIRlate>")
                     .hasLateFilters());
}

TEST(SfxProject, ReadsTapsBitForBit) {
    // Missing taps become 0 and surplus ones are dropped. Two separators in a row enclose an empty
    // tap, which reads as 0.
    const std::pair<const char*, Taps> cases[] = {
        {"NbrOfTaps='3'>[0.5;-0.1]", {0.5f, -0.1f, 0}},
        {"NbrOfTaps='3'>1  2", {1, 0, 2}},
        {"NbrOfTaps='-1'>1", {}},
        {"NbrOfTaps='4' isBinaryData='1'>AAAAP83M\nzL0AAEBA", {0.5f, -0.1f, 3, 0}},
        {"NbrOfTaps='2' isBinaryData='1' isBigEndian='1'>PwAAAL3MzM1AQAAA", {0.5f, -0.1f}},
    };
    for (const auto& [fir, taps] : cases)
        EXPECT_EQ(setWith(early(fir)).getEarlyMatrix()[0][0], taps) << fir;
}

TEST(SfxProject, RefusesMalformedFiles) {
    // Text that is not XML parses to null, so readFromXml() has to accept a null pointer. 3e38
    // still fits a float, yet it is refused.
    const juce::String files[] = {
        "not XML",
        "<Other><SFX/></Other>",
        "<Zelvo/>",
        projectWith("", "InChannelCount='65'"),
        projectWith("", "OutChannelCount='-1'"),
        projectWith(early("NbrOfTaps='1' isBinaryData='1'>AADAfw==")),
        projectWith(early("NbrOfTaps='2'>[0.5 3e38]")),
        projectWith(early("NbrOfTaps='1'>1") +
                    "<FIRlate><FIR outChannel='1' NbrOfTaps='16777216'/></FIRlate>"),
    };
    for (const juce::String& file : files)
        EXPECT_EQ(SFXProject().readFromXml(juce::parseXML(file).get()), 1) << file;
}

} // namespace
