/*
 * Tests when a processor counts as active, how it restores a saved state and how it reports from
 * within a composite. Activity depends on two enable switches and an audible volume, unless the
 * processor was built in forced mode, where one separate flag decides. The hooks of SampleTree
 * record each transition, so a missing entry shows that a call changed nothing.
 */
#include "tests/framework/SampleTree.h"

#include <gmock/gmock.h>

namespace zelvo::test {
namespace {

using testing::ElementsAre;

// Builds a state by hand: a leading number, the length and the zero-terminated text. The length
// counts characters, which equals bytes only for the plain ASCII used here.
juce::MemoryBlock stateBlob(const juce::String& text) {
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(text.length());
    out.writeString(text);
    return out.getMemoryBlock();
}

TEST(ZelvoPluginProcessor, IsActiveWhenEnabledBothWaysAndAudible) {
    SampleTree tree;
    for (const float levelDb : {-59.9f, -60.0f, -75.0f, 0.0f})
        tree.setVolumeLevel(levelDb);
    // At -60 dB the processor falls silent, and the active hook runs before the volume hook. The
    // step to -75 adds nothing, since levels below -60 count as -60.
    EXPECT_THAT(tree.takeEvents(), ElementsAre("volume", "inactive", "volume", "active", "volume"));

    tree.clearActiveStateChanged();
    tree.setGloballyEnabled(false);
    tree.setEnabled(false);
    // The other switch is still off, so this does not reactivate it, and the forced flag has no
    // effect outside forced mode.
    tree.setGloballyEnabled(true);
    tree.setForcedActive(true);
    EXPECT_THAT(tree.takeEvents(), ElementsAre("inactive"));
    EXPECT_TRUE(tree.isActiveStateChanged());
}

TEST(ZelvoPluginProcessor, ForcedModeOverridesEverySwitch) {
    SampleTree tree(true);
    tree.setForcedActive(true);
    tree.setEnabled(false);
    tree.setVolumeLevel(-80.0f);
    EXPECT_TRUE(tree.isActive());
    tree.setForcedActive(false);
    // The disabling and the volume change left no entry at all; only dropping the flag did.
    EXPECT_THAT(tree.events, ElementsAre("inactive"));
}

TEST(ZelvoPluginProcessor, RestoresOnlyAWellFormedStateOfItsOwnType) {
    SampleTree saved;
    saved.stateOnly = 3;
    juce::MemoryBlock state;
    saved.getStateInformation(state);

    SampleTree tree;
    const auto restore = [&](const juce::MemoryBlock& blob) {
        tree.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    };
    restore(stateBlob("<tree s='1'/>"));
    restore(stateBlob(juce::String::repeatedString("<Tree>", 30000)));
    // The cases are a tag in the wrong case, runaway nesting, a blob cut in half, text without the
    // header and no data. Each must be dropped before a hook runs.
    restore(juce::MemoryBlock(state.getData(), state.getSize() / 2));
    restore(juce::MemoryBlock("<Tree s='1'/>", 13));
    restore({});
    EXPECT_THAT(tree.events, testing::IsEmpty());

    restore(stateBlob("<Tree s='1'/>"));
    EXPECT_EQ(tree.stateOnly, 1);
    restore(state);
    EXPECT_EQ(tree.stateOnly, 3);
}

TEST(ZelvoPluginProcessor, AStageReportsThroughTheTreeOfItsComposite) {
    struct Stage : ZelvoPluginProcessor {
        Stage() : ZelvoPluginProcessor(nullptr, "Stage", 1, 2) {}
        // Binds the parameter to the base class's own enable switch, so a host write to it also
        // decides whether the stage is active.
        void declareParams() override { addBoolParam(0, "on", enabled_); }
        void prepareToPlay(double, int) override {}
        void releaseResources() override {}
        void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    } stage;
    GroupHost composite(stage);

    EXPECT_EQ(stage.getQualifiedName(), "Host:Stage");
    // The key puts the constructor's 1 above its 2: 1 * 65536 + 2 = 65538.
    EXPECT_EQ(stage.getOrderKey(), 65538U);
    EXPECT_EQ(composite.getParameterName(0), "Stage_on");
    composite.setParameter(0, 0.0f);
    EXPECT_FALSE(stage.isActive());
}

} // namespace
} // namespace zelvo::test
