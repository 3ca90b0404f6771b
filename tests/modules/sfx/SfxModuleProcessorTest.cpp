/*
 * Checks how the processor deals with a filter named by a path into an asset store: what a missing
 * item does, and what becomes of the item when the processor goes away. Each processor works on a
 * store that outlives it.
 */
#include "modules/sfx/SfxModuleProcessor.h"

#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/support/FilterBlobs.h"
#include "tests/support/Parameters.h"

#include <gtest/gtest.h>

namespace zelvo::test {
namespace {

class SfxModuleProcessor : public testing::Test {
protected:
    SfxModuleProcessor() { assets.writeData("room", preset.data(), preset.size()); }

    // Declared before any use in the constructor body, which copies these bytes into the store.
    const std::string preset = wire::diagonalPreset(1, 100);
    ZelvoPluginProcessorMemoryAssets assets;
};

TEST_F(SfxModuleProcessor, MissingItemClearsThePathAndKeepsTheFilter) {
    sfx_dspProcessor processor(&assets, true);
    loadSettings(processor, "mimoFilterPath='room'");
    processor.prepareToPlay(48000, 1024);
    ResourceMap resources;
    processor.getDefaultResources(resources);
    EXPECT_EQ(resources.at("defaults/104"), assets.readData("room"));

    loadSettings(processor, "mimoFilterPath='missing'");
    EXPECT_TRUE(saveXml(processor).getStringAttribute("mimoFilterPath").isEmpty());
    // Only the path is emptied. The latency is still that of the filter loaded before, so clearing
    // the path must not unload it.
    EXPECT_EQ(processor.getLatencySamples(), 356);
}

TEST_F(SfxModuleProcessor, TakesItsItemAlongUnlessTheStoreIsReadOnly) {
    juce::XmlElement saved("saved");
    // The copy has to be taken before the loop, as the first pass removes the item from the
    // original store.
    assets.saveToXml(saved);
    ZelvoPluginProcessorMemoryAssets readOnly;
    readOnly.loadFromXml(saved.getFirstChildElement(), true);
    for (auto* store : {&assets, &readOnly}) {
        // The processor is destroyed at the end of each pass, and with it goes the item it refers
        // to, unless the store is read-only.
        sfx_dspProcessor processor(store, true);
        loadSettings(processor, "mimoFilterPath='room'");
    }
    EXPECT_FALSE(assets.exists("room"));
    EXPECT_TRUE(readOnly.exists("room"));
}

} // namespace
} // namespace zelvo::test
