/*
 * Tests how a tree of parameter groups is written to XML, read back, reset, marked as changed and
 * kept in preset files. Reading XML only stages the values; applyLoadedValues then moves them into
 * the variables that the parameters are bound to. The XML mode, state or preset, and the storage
 * option of a parameter together decide whether its value is written. Misuse and unusable files
 * end up in JUCE's global logger, which JuceLog captures while it is in scope.
 */
#include "tests/framework/SampleTree.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

namespace zelvo::test {
namespace {

using namespace PluginParameters;
using testing::ElementsAre;
using testing::EndsWith;

// Installs itself as JUCE's one global logger, so two of these must not overlap. Declare it after
// the setup of a test, so that only messages from the calls under test are collected.
class JuceLog : juce::Logger {
public:
    JuceLog() { setCurrentLogger(this); }
    // The global pointer has to be reset before the object goes, or later messages would reach a
    // dead logger.
    ~JuceLog() override { setCurrentLogger(nullptr); }
    Events lines;

private:
    void logMessage(const juce::String& message) override { lines.push_back(message.toStdString()); }
};

std::string attributeNames(const juce::XmlElement& element) {
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add(element.getAttributeName(i));
    return names.joinIntoString(" ").toStdString();
}

TEST(ParamGroup, ReadsAHandWrittenElement) {
    SampleTree tree;
    tree.gainDb = 3.0f;
    tree.low.frequencyHz = 555.0f;
    // Two parameters share the name "gain", so the second is addressed as "gain:2", and the second
    // "band" group likewise. The mode 7 is clamped to 2, which is hard.
    loadXml(tree, R"(<Tree on=" Yes" mode="7" gain:2="0.25" path="a/b" s="1" p="2" u="3">
                       <BAND:2 freq="440"/> <gains 1="2.5"/> <mix 2:1="true"/>
                     </Tree>)");
    EXPECT_TRUE(tree.on);
    EXPECT_EQ(tree.mode, SampleTree::Mode::hard);
    EXPECT_EQ(tree.gainDb, 0.0f) << "a missing attribute restores the default";
    EXPECT_EQ(tree.level, 0.25f);
    EXPECT_EQ(tree.path, "a/b");
    // This load uses the state rules: "s" is stored in states and is taken, while "p" belongs to
    // presets and "u" to neither, so both stay 0.
    EXPECT_EQ(std::tuple(tree.stateOnly, tree.presetOnly, tree.unstored), std::tuple(1, 0, 0));
    EXPECT_EQ(tree.low.frequencyHz, 555.0f) << "a missing element keeps the values";
    EXPECT_EQ(tree.high.frequencyHz, 440.0f);
    EXPECT_THAT(tree.gains, ElementsAre(0.0f, 2.5f, 0.0f));
    EXPECT_TRUE(tree.mix[2][1] && !tree.mix[1][2]);
}

TEST(ParamGroup, RoundTripsExactlyThroughTextInBothModes) {
    // The tuple holds references, so the tree passed in must outlive the comparison.
    const auto values = [](const SampleTree& t) {
        return std::tie(t.on, t.mode, t.gainDb, t.level, t.path, t.low.frequencyHz, t.high.frequencyHz,
                        t.gains, t.mix);
    };
    for (const XmlMode mode : {XmlMode::state, XmlMode::preset}) {
        SampleTree saved;
        saved.on = saved.mix[0][2] = true;
        saved.mode = SampleTree::Mode::soft;
        saved.gainDb = -1.0f / 3;
        saved.level = 0.00123456789f;
        saved.path = juce::String::fromUTF8("<\"\xc3\xa9&\n>");
        // This is the float just below the maximum of 1000; a conversion to text with too few
        // digits would turn it into 1000.
        saved.high.frequencyHz = 999.99994f;
        saved.gains = {1e-30f, 1.17e-5f, 8.999999f};
        saved.stateOnly = saved.presetOnly = saved.unstored = 1;

        SampleTree loaded;
        // The staged values must survive the parsed element, which is destroyed at the end of this
        // statement.
        loaded.readFromXml(juce::parseXML(saveXml(saved, mode).toString()).get(), true, mode);
        EXPECT_FALSE(loaded.on) << "reading only stages";
        loaded.applyLoadedValues(true);
        EXPECT_EQ(values(loaded), values(saved));
        EXPECT_EQ(loaded.stateOnly, mode == XmlMode::state);
        EXPECT_EQ(loaded.presetOnly, mode == XmlMode::preset);
        EXPECT_EQ(loaded.unstored, 0);
    }
}

TEST(ParamGroup, ContainersWriteAndApplyOnlyTheirActiveElements) {
    SampleTree tree;
    tree.numActive = 2;
    const auto saved = saveXml(tree);
    EXPECT_EQ(attributeNames(*saved.getChildByName("gains")), "0 1");
    // With two active rows and columns, rows 0 and 1 leave out column 2, whereas row 2 is written
    // in full.
    EXPECT_EQ(attributeNames(*saved.getChildByName("mix")), "0:0 0:1 1:0 1:1 2:0 2:1 2:2");

    const char* preset = "<Tree><gains 1='5' 2='6'/><mix 1:1='1' 1:2='1' 2:1='1'/></Tree>";
    loadXml(tree, preset);
    // Element 2 is beyond the active count, so its 6 is ignored; element 0 is missing and takes
    // its default.
    EXPECT_THAT(tree.gains, ElementsAre(0.0f, 5.0f, 0.0f));
    EXPECT_TRUE(tree.mix[1][1] && !tree.mix[1][2] && !tree.mix[2][1]);

    tree.getTypedGroup<BoolParamMatrix>(SampleTree::kMix)->setLimitToActive(false);
    loadXml(tree, preset);
    EXPECT_TRUE(tree.mix[1][2] && tree.mix[2][1]);

    // The count is read through a pointer at each use and may exceed the storage: 1000 is held to
    // the three elements that exist.
    tree.numActive = 1000;
    tree.resetToDefaults(true);
    EXPECT_EQ(attributeNames(*saveXml(tree).getChildByName("gains")), "0 1 2");
    EXPECT_THAT(tree.gains, testing::Each(0.0f));
}

TEST(ParamGroup, ANotifyingResetSparesWhatPresetsDoNotHold) {
    SampleTree tree;
    tree.stateOnly = tree.presetOnly = tree.unstored = 1;
    // The notifying reset touches only what a preset holds, so the state-only and unstored values
    // remain 1. The plain reset below clears them too.
    tree.resetToDefaultsNotifying(false, false, true);
    EXPECT_EQ(std::tuple(tree.stateOnly, tree.presetOnly, tree.unstored), std::tuple(1, 0, 1));
    tree.resetToDefaults(true);
    EXPECT_EQ(std::tuple(tree.stateOnly, tree.unstored), std::tuple(0, 0));
}

TEST(ParamGroup, ChangesMarkTheAncestorsUntilTheNextLoad) {
    SampleTree tree;
    tree.applyLoadedValues(true);
    setParam(tree, "s", 2);
    EXPECT_FALSE(tree.isChanged()) << "presets do not hold it";
    setParam(tree, "band:2/freq", 500);
    EXPECT_TRUE(tree.isChanged() && tree.high.isChanged() && !tree.low.isChanged());
    // Clearing the mark on the root also clears it in the groups beneath.
    tree.setChanged(false);
    EXPECT_FALSE(tree.high.isChanged());
}

TEST(ParamGroup, PresetFilesNeedTheExactTag) {
    const TempDir folder;
    const juce::File file(folder.path() + "/a.xml");
    const juce::File renamed = file.getSiblingFile("b.xml");
    SampleTree tree;
    tree.presetOnly = 3;
    ASSERT_TRUE(tree.savePresetFile(file));
    EXPECT_FALSE(tree.isChanged());
    ASSERT_TRUE(tree.renamePresetFile(file, renamed));
    // The rename moved the file, so nothing is left to delete under the old name.
    EXPECT_FALSE(tree.deletePresetFile(file));

    SampleTree other;
    ASSERT_TRUE(other.loadPresetFile(renamed));
    other.applyLoadedValues(true);
    EXPECT_EQ(other.presetOnly, 3);

    const JuceLog log;
    // The first text differs from the tag only in case; the second nests 30000 unclosed elements,
    // which has to end in a refusal and not in an exhausted stack. Each refusal logs one line.
    for (const juce::String& text :
         {juce::String("<tree/>"), juce::String::repeatedString("<Tree>", 30000)}) {
        ASSERT_TRUE(file.replaceWithText(text));
        EXPECT_FALSE(other.loadPresetFile(file));
    }
    EXPECT_EQ(log.lines.size(), 2U);

    const IdlePipe pipe(folder, "pipe");
    for (const std::string& path : specialFiles(folder, pipe))
        EXPECT_FALSE(other.loadPresetFile(juce::File(path))) << path;
    // Opening a pipe for reading blocks until a writer appears, so the type of the file has to be
    // checked before it is opened.
    EXPECT_FALSE(pipe.keptAReaderWaiting());
}

TEST(ParamGroup, MisuseIsLoggedAndChangesNothing) {
    SampleTree tree;
    Band stray(tree.events);
    const JuceLog log;
    // A band has one parameter, at index 0, and no groups. Index 2 here and group index 1 below
    // both skip a place, and the counts must stay as they were.
    tree.low.addBoolParam(2, "late", tree.on);
    tree.low.addGroup(1, stray);
    EXPECT_EQ(std::pair(tree.low.getNumParams(), tree.low.getNumGroups()), std::pair(1, 0));
    EXPECT_EQ(tree.high.checkedParam(-1), nullptr);
    // The level is a LogFloatParam, and asking for it as a FloatParam yields null instead of a
    // cast.
    EXPECT_EQ(tree.getTypedParam<FloatParam>(SampleTree::kLevel), nullptr);
    EXPECT_EQ(tree.getTypedGroup<BoolParamArray>(SampleTree::kMix), nullptr);
    EXPECT_EQ(tree.getTypedGroup<BoolParamArray>(99), nullptr);

    // Six calls fail but five lines are expected: one of the two group lookups returns null
    // without logging.
    EXPECT_THAT(log.lines,
                ElementsAre(testing::MatchesRegex(
                                "src/framework/ParamGroup.cpp:[0-9]+::You are not adding the parameters .*"),
                            testing::HasSubstr("not adding the parameter groups"),
                            EndsWith("::Param index out of bounds: -1 in ParamGroup with XML name: band:2"),
                            EndsWith("a parameter with another type..."),
                            EndsWith("a ParamGroup of another type...")));
}

} // namespace
} // namespace zelvo::test
