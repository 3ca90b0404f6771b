#include "engine/PluginRegistry.h"

#include "tests/engine/FakeProcessor.h"

#include <gtest/gtest.h>

namespace {

using zelvo::test::FakeProcessor;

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
