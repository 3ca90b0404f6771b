/*
 * Checks the registry by name: the built-in types and their order, the creation of a processor,
 * and the lookup of a type's details. The two lookups differ in strictness: creation needs the
 * exact name, while the details are also found with the word Plugin appended. A name that matches
 * nothing yields a null processor, or details with a null creator.
 */
#include "engine/PluginRegistry.h"

#include "engine/BuiltInPlugins.h"
#include "tests/engine/FakeProcessor.h"

#include <gtest/gtest.h>

namespace {

using zelvo::test::FakeProcessor;

TEST(PluginRegistry, HoldsTheTwentyEightTypesInTheirOrder) {
    juce::StringArray names;
    for (const PluginRegistryEntry& entry : zelvo::builtInPlugins()) {
        names.add(entry.typeName);
        // FadePlugin is the telling entry: its own name holds the word that this lookup ignores,
        // yet it must lead to its own creator.
        EXPECT_EQ(PluginRegistry::getPluginInfo(entry.typeName).creator, entry.creator) << entry.typeName;
    }
    EXPECT_EQ(names.joinIntoString(" "),
              "abswitch Delay Equalizer FadePlugin Sonvale MIMOConvolver BrontaEQ Brontavox Brontavox2 "
              "BrontavoxLimiter SFX2 SumDifference VolumeCtrl eq_dsp Wyndolar2 bvlimiter_dsp safelimiter_dsp "
              "sonvale_dsp sfx_dsp lr_dsp brontaeq_dsp bv3_dsp noise_dsp virtualbass3_dsp xdlimiter_dsp "
              "peaklimiter_dsp monofader_dsp agc_dsp");
}

TEST(PluginRegistry, CreatesOnlyByTheExactName) {
    EXPECT_NE(PluginRegistry::createPlugin("VolumeCtrl", nullptr), nullptr);
    for (const char* name : {"volumectrl", "VolumeCtrl ", "VolumeCtrlPlugin", ""})
        EXPECT_EQ(PluginRegistry::createPlugin(name, nullptr), nullptr) << name;
}

TEST(PluginRegistry, InfoIgnoresTheWordPluginAndShowsTheLastRegistration) {
    PluginRegistry::registerPlugin("Fake", FakeProcessor::create, "First", 0, 0, 1, 1);
    PluginRegistry::registerPlugin("Fake", FakeProcessor::create, "Second", 0, 0, 8, 2);
    EXPECT_EQ(PluginRegistry::getPluginInfo("FakePlugin").displayName, "Second");
    EXPECT_EQ(PluginRegistry::getPluginInfo("Fake").maxInputChannels, 8);
    EXPECT_EQ(PluginRegistry::getPluginInfo("Unknown").creator, nullptr);
}

} // namespace
