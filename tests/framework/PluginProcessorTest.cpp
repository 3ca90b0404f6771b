/*
 * Tests how the processor shows its parameters to the host, and in which order a change travels. A
 * write may come from the host, the interface, a preset or the undo history. Hooks, host callbacks
 * and the parameter's listener all append to the tree's one event list, so an expected list fixes
 * both who is told and when. In those entries the number after "from" is the ChangeSource: 1 for a
 * host write, 2 for the interface and 4 for an internal change.
 */
#include "tests/framework/SampleTree.h"

#include <gmock/gmock.h>

namespace zelvo::test {
namespace {

using namespace PluginParameters;
using testing::ElementsAre;

// Host indices skip hidden parameters: on, mode, gain and gain:2 take 0 to 3, the bands'
// frequencies 4 and 5.
constexpr int kHighFrequencyIndex = 5;

/// Writes what the host and one parameter's listener hear between the hooks of the tree.
class ChangePaths : public testing::Test, juce::AudioProcessorListener, ParamListener {
protected:
    ChangePaths() {
        tree.addListener(this);
        frequency.addListener(*this);
    }

    SampleTree tree;
    // Bound to a parameter inside the tree, so it has to be declared after it.
    Param& frequency = paramAt(tree, "band:2/freq");

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override {
        tree.events.push_back("host " + std::to_string(index) + "=" + juce::String(value, 2).toStdString());
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override {
        tree.events.emplace_back("(");
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override {
        tree.events.emplace_back(")");
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void paramChanged(Param& param, ChangeSource source) override {
        tree.events.push_back("listener " + describe(param.getIndexInGroup(), source));
    }
};

TEST(PluginProcessor, ListsHostParametersInDeclarationOrder) {
    SampleTree tree;
    tree.low.setPrefixesHostNames(false);
    // The loop goes one step past either end, where the name must be empty.
    Events names;
    for (int index = -1; index <= tree.getNumParameters(); ++index)
        names.push_back(tree.getParameterName(index).toStdString());
    EXPECT_THAT(names, ElementsAre("", "on", "mode", "gain", "gain:2", "freq", "band:2_freq", "gains_0",
                                   "gains_1", "gains_2", ""));
    // Hidden from the host are path, s, p and u, and the nine cells of the matrix.
    EXPECT_EQ(tree.getNumInternalParameters(), 4 + 9);
    // The text shows the normalised value: 100 out of 1000 is 0.10.
    EXPECT_EQ(tree.getParameterText(kHighFrequencyIndex), "0.10");
    EXPECT_EQ(tree.getParameterText(99), "0.00");
}

TEST_F(ChangePaths, AHostWriteRunsTheHooksOnceAndIsNotEchoed) {
    tree.setParameter(kHighFrequencyIndex, 0.5f);
    tree.setParameter(kHighFrequencyIndex, 0.5f);
    tree.setParameter(99, 0.5f);
    // The second write changes nothing and skips the hooks, yet the listener hears both. No "host"
    // entry appears, since the host must not be told of its own write, and index 99 is ignored.
    EXPECT_THAT(tree.takeEvents(),
                ElementsAre("band 0 from 1", "group 1:0 from 1", "listener 0 from 4", "listener 0 from 4"));
    EXPECT_TRUE(frequency.isChanged());

    frequency.setNotifyUnchanged(true);
    // With this switch on, a write of the same value runs the hooks again.
    tree.setParameter(kHighFrequencyIndex, 0.5f);
    EXPECT_THAT(tree.takeEvents(), testing::Contains("band 0 from 1"));
}

TEST_F(ChangePaths, AnInterfaceWriteTellsTheHostFirst) {
    frequency.setValueFromUi(0.5f);
    // The owning group hears of the change first, then its parent, which gets the group's index 1
    // and the parameter's index 0, and the listener last.
    EXPECT_THAT(tree.takeEvents(), ElementsAre("(", "host 5=0.50", ")", "band 0 from 2", "group 1:0 from 2",
                                               "listener 0 from 2"));
    // An interface write alone does not set the mark; the call below does so explicitly.
    EXPECT_FALSE(frequency.isChanged());

    frequency.setUsesGestures(false);
    // Without gestures the host callback comes without the pair of brackets around it.
    frequency.notifyOwnerAndMarkChanged(true, ChangeSource::internal);
    EXPECT_THAT(tree.takeEvents(),
                ElementsAre("host 5=0.50", "band 0 from 4", "group 1:0 from 4", "listener 0 from 4"));
    EXPECT_TRUE(frequency.isChanged());
}

TEST_F(ChangePaths, APresetLoadRunsOnlyTheBulkHooks) {
    tree.readFromXml(juce::parseXML("<Tree><band:2 freq='250'/></Tree>").get(), true, XmlMode::preset);
    tree.applyLoadedValuesNotifying(false, false, true);
    // Each group ends its own update, the first band too, though it had nothing to load. In place
    // of paramChanged a group gets one call when all its values are in, so a hook never sees a
    // half-loaded group.
    EXPECT_THAT(tree.takeEvents(), ElementsAre("begin", "band end", "(", "host 5=0.25", ")",
                                               "listener 0 from 4", "band end", "end"));
    EXPECT_TRUE(frequency.isChanged());
    EXPECT_FALSE(paramAt(tree, "band/freq").isChanged());
}

TEST(PluginProcessor, UndoAndRedoRestoreNumbersAndText) {
    SampleTree tree;
    juce::UndoManager history;
    auto& path = *tree.getTypedParam<StringParam>(SampleTree::kPath);
    paramAt(tree, "gain").setValueFromUi(0.75f, &history);
    // This write joins the transaction of the gain, which keeps its name. The third call sets the
    // text already held and adds neither an event nor an undo step.
    path.setValueFromUi("a", &history, true);
    path.setValueFromUi("a", &history);
    EXPECT_EQ(history.getUndoDescription(), "Param: 'gain' changed.");

    ASSERT_TRUE(history.undo());
    // One undo takes back both writes, the last one first, and counts as a change itself.
    EXPECT_TRUE(tree.gainDb == 0.0f && tree.path.isEmpty() && path.isChanged());
    ASSERT_TRUE(history.redo());
    // 0.75 of the range from -12 to 12 is 6.
    EXPECT_TRUE(tree.gainDb == 6.0f && tree.path == "a");
    EXPECT_THAT(tree.events, ElementsAre("root 2 from 2", "root 4 from 2", "root 4 from 4", "root 2 from 4",
                                         "root 2 from 4", "root 4 from 4"));
}

} // namespace
} // namespace zelvo::test
