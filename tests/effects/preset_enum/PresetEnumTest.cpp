/*
 * Compares the enumeration generated from three preset names with expected_enum.c, character by
 * character.
 */
#include "effects/preset_enum/PresetEnum.h"

#include <gtest/gtest.h>

TEST(PresetEnum, GivesTheTextThatTheBuildCompilesAsC) {
    // Characters unfit for a C identifier are dropped, so "Jazz-Club _2." gives JazzClub_2 and the
    // last name gives nothing.
    const juce::StringArray names{"Rock", "Jazz-Club _2.", juce::String::fromUTF8("\xc3\xa9 */")};
    const juce::String text = zelvo::presetListAsEnum(zelvo::kEqualizerPresetEnum, "Main", names);
    EXPECT_EQ(("// clang-format off" + text).toStdString(),
              juce::File(EXPECTED_ENUM).loadFileAsString().toStdString());
}
