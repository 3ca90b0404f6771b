/*
 * Checks that presets, single edits and module parameters all reach the module's state, which is
 * read back by decoding its blob. A preset may be loaded before the processor is prepared. Its
 * filter comes from the asset store, so the item has to be written there before the settings that
 * name it are loaded.
 */
#include "modules/wyndolar/Wyndolar2Processor.h"

#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/modules/ModuleBlobs.h"
#include "tests/support/FilterBlobs.h"
#include "tests/support/Parameters.h"

namespace zelvo::test {
namespace {

class Wyndolar2 : public testing::Test {
protected:
    // Decodes the blob afresh on every call, so each check sees the state as last pushed and not
    // an old copy.
    zdsp_wyndolar_state state() const {
        return zdsp::decode<zdsp_wyndolar_state>(zdsp::Bytes(moduleBlob(processor, 807))).value();
    }

    ZelvoPluginProcessorMemoryAssets assets;
    Wyndolar2Processor processor{&assets, true};
};

TEST_F(Wyndolar2, PresetBeforePrepareReachesTheModule) {
    const std::string filter = wire::diagonalPreset(1, 100);
    assets.writeData("wide", filter.data(), filter.size());
    loadSettings(processor, "mimoFilterPath='wide'",
                 "<state BassCutoffFreq='150'><Gain Side='0'/><PeqCenterRight><Filter:3 fchz='900'/>"
                 "</PeqCenterRight></state>");
    processor.prepareToPlay(48000, 1024);
    EXPECT_EQ(processor.getLatencySamples(), 768 + 256 + 100);
    EXPECT_EQ(state().BassCutoffFreq, 150.0f);
    // A gain of 0 is held at a floor of 0.0001, which is -80 dB.
    EXPECT_NEAR(state().gains.Side, 0.0001f, 1e-9);
    // Filter:3 counts from one and is therefore entry 2 of the array.
    EXPECT_EQ(state().center_right_filters[2].filter.fchz, 900.0f);

    ResourceMap resources;
    processor.getDefaultResources(resources);
    EXPECT_EQ(resources.at("defaults/806"), assets.readData("wide"));
}

TEST_F(Wyndolar2, SingleChangesAndMappingsPushTheState) {
    setParam(processor, "state/PeqCenterLeft/Filter:5/gaindb", 10);
    EXPECT_NEAR(state().center_left_filters[4].filter.gaindb, 10, 1e-4);

    ASSERT_EQ(processor.getModuleParameters().size(), 6U);
    // Record 4 has id 5, as the ids count from one. With six records, id 7 is refused.
    EXPECT_EQ(processor.getModuleParameters()[4].name, "Side");
    EXPECT_TRUE(processor.applyModuleParameter({5, ""}, -20.0f));
    EXPECT_TRUE(processor.applyModuleParameter({2, ""}, 0.0f));
    EXPECT_FALSE(processor.applyModuleParameter({7, ""}, 0.0f));
    // The module parameter is in dB, so -20 becomes 0.1, whereas the Side attribute of a preset is
    // a linear gain.
    EXPECT_NEAR(state().gains.Side, 0.1, 1e-5);
    // Id 2 is a switch, and the value 0 turns it off.
    EXPECT_FALSE(state().MimoEnabled);
}

} // namespace
} // namespace zelvo::test
