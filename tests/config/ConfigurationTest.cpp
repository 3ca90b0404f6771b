/*
 * Tests one configuration through its whole life: it is read from XML, builds its chain of
 * processors, applies and edits presets, and is written back. A small test processor with a single
 * level stands in for real plug-ins, so the outcome of a preset can be read as a list of levels in
 * chain order. Each read replaces the fixture's configuration with a new object, which makes
 * writing and reading again a true round trip. The last tests run edits against a second thread
 * that loads, queries or writes at the same time.
 */
#include "config/Configuration.h"

#include "engine/PluginRegistry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/documents/Documents.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace zelvo::test;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

// The two ids differ in the last digit alone, enough to tell two processors of the same type
// apart.
const std::string kIdA = "0000000000000000000000000000000a";
const std::string kIdB = "0000000000000000000000000000000b";

/// A processor with one parameter, "level", which defaults to 0. It refuses the level 13.
class Knob final : public ZelvoPluginProcessor {
public:
    Knob(IZelvoPluginProcessorAssets* assets, const char* type, int order)
        : ZelvoPluginProcessor(assets, type, order, 0, false), textAtCreation(assets->readText("text")) {
        // Called from the body of this constructor, when level exists and the overrides of Knob
        // are in effect. A virtual call made by the base constructor would not reach
        // declareParams().
        buildParameterIndex();
    }

    void declareParams() override { addIntParam(0, "level", level, 0, 100); }
    // Throws when level already holds 13, so a preset with that value fails after the parameter
    // was written and not before.
    void endParamsUpdate() override {
        if (level == 13)
            throw std::runtime_error("unlucky");
    }
    Handover preloadPreset(const PresetPreview& preview) override {
        return onPreload ? onPreload(preview) : Handover();
    }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    int level = 0;
    // Kept from the constructor, which is where the tests need the assets to be available.
    juce::String textAtCreation;
    // Set by a test once the processor exists, so the preset applied during reading does not pass
    // through it.
    std::function<Handover(const PresetPreview&)> onPreload;
};

struct ConfigurationTest : testing::Test {
    // Runs once for each suite name. ConfigurationThreaded is an alias of this fixture, so in a
    // full run the same two types are registered again in the same process.
    static void SetUpTestSuite() {
        using Assets = IZelvoPluginProcessorAssets;
        using Created = std::unique_ptr<ZelvoPluginProcessor>;
        // The order 1 places Early ahead of Late, which has 2, even if Late was added first. The
        // test of edits depends on this.
        const auto early = [](Assets* assets) -> Created {
            return std::make_unique<Knob>(assets, "Early", 1);
        };
        const auto late = [](Assets* assets) -> Created { return std::make_unique<Knob>(assets, "Late", 2); };
        PluginRegistry::registerPlugin("Early", early, "Early", 0, 0, 2, 2);
        PluginRegistry::registerPlugin("Late", late, "Late", 0, 0, 2, 2);
    }

    void read(const std::string& attributes, const std::string& content = "<Processors/>") {
        // The parsed document is a temporary that lives until the end of this statement, long
        // enough for the nested call.
        read(*juce::parseXML(
            juce::String("<Configuration " + attributes + ">" + content + "</Configuration>")));
    }

    void read(const juce::XmlElement& element) {
        // The old configuration is gone before reading starts. If reading throws, the fixture
        // holds a new, incompletely read one. Relative external paths are resolved against the
        // temporary folder.
        configuration = std::make_unique<Configuration>();
        configuration->readFromXml(element, juce::File(folder.path()), false);
    }

    /// Early A, Early B and a Late, with these presets.
    void readThreeKnobs(const std::string& presets, const std::string& attributes = "") {
        // The second element has the tag Any, because a processor is chosen by its type attribute
        // and not by its tag. The Late has no id of its own in the XML.
        read("name='c' " + attributes,
             "<Processors><Processor type='Early' uuid='" + kIdA + "'/><Any type='Early' uuid='" + kIdB +
                 "'/><Processor type='Late'/></Processors><Presets>" + presets + "</Presets>");
    }

    // The cast to a reference throws if the processor is of another class, so a wrong chain ends
    // the test instead of giving a bad pointer.
    Knob& knob(int index) const { return dynamic_cast<Knob&>(*configuration->getProcessor(index)); }

    std::vector<int> levels() const {
        std::vector<int> values;
        values.reserve(configuration->getNumProcessors());
        for (int index = 0; index < configuration->getNumProcessors(); ++index)
            values.push_back(knob(index).level);
        return values;
    }

    juce::XmlElement written() const {
        juce::XmlElement element("Configuration");
        configuration->writeToXml(element, false);
        return element;
    }

    TempDir folder;
    LogCapture log;
    // Declared last and so destroyed first, while the folder and the log capture still exist.
    std::unique_ptr<Configuration> configuration;
};

TEST_F(ConfigurationTest, AttributesHaveDefaultsAndAreReadLeniently) {
    read("name='c'");
    EXPECT_EQ(Configuration::listToText(configuration->getInputChannelCounts()), "2");
    EXPECT_EQ(Configuration::listToText(configuration->getSampleRates()), "44100,48000");
    EXPECT_EQ(configuration->getNumOutputChannels(), 2);
    EXPECT_FALSE(configuration->isMonoTarget());
    EXPECT_EQ(configuration->getVolumePosition(), 1);

    // Lists are sorted and lose duplicates: "6, 2,2" becomes 2,6. An empty entry between commas
    // counts as 0, so "48000,,44100" becomes 0,44100,48000. The volume position ignores case.
    read("name='c' numInputChannels='6, 2,2' fs='48000,,44100' numOutputChannels='1' monoTarget='yes' "
         "volume='BEFORE'");
    EXPECT_EQ(Configuration::listToText(configuration->getInputChannelCounts()), "2,6");
    EXPECT_EQ(Configuration::listToText(configuration->getSampleRates()), "0,44100,48000");
    EXPECT_EQ(configuration->getNumOutputChannels(), 1);
    EXPECT_TRUE(configuration->isMonoTarget());
    EXPECT_EQ(configuration->getVolumePosition(), 0);

    // An empty attribute gives an empty list, not a list with a 0. The word "on" does not count as
    // true although "yes" does, and an unknown volume position gives 2, where a missing one gives
    // 1.
    read("name='c' fs='' monoTarget='on' volume='elsewhere'");
    EXPECT_TRUE(configuration->getSampleRates().isEmpty());
    EXPECT_FALSE(configuration->isMonoTarget());
    EXPECT_EQ(configuration->getVolumePosition(), 2);
}

TEST_F(ConfigurationTest, FaultyElementsAreRefused) {
    // Three faulty external files: one that was not enciphered, one whose root tag is in lower
    // case, and one that refers to a further external file.
    folder.write("plain", "<Configuration name='e'/>");
    folder.write("lower", encipher("<configuration name='e'/>"));
    folder.write("nested", encipher("<Configuration name='e' external='lower'/>"));
    // Each row has one fault and its exact message. A missing Processors element is refused
    // although an empty one is fine, type names are case-sensitive, and the duplicate preset is
    // noticed even though its tag is written in lower case.
    const struct {
        const char* attributes;
        const char* content;
        const char* error;
    } cases[] = {
        {"name=''", "<Processors/>", "XML-tag miss non-optional attribute 'name'"},
        {"name='c'", "", "Can't be called with nullptr"},
        {"name='c'", "<Processors><P type='early'/></Processors>", "Failed to create: early"},
        {"name='c'", "<Processors/><Presets><Preset/></Presets>",
         "XML-tag miss non-optional attribute 'name'"},
        {"name='c'", "<Processors/><Presets><Preset name='a'/><preset name='a'/></Presets>",
         "Multiple preset with same name"},
        {"name='c'", "<Assets>none</Assets><Processors/>", "BASE64 decoding failed"},
        {"external='plain'", "", "failed to parse external"},
        {"external='lower'", "", "XML-tag do not describe a configuration"},
        {"external='nested'", "", "nested external configurations are not supported"},
    };
    for (const auto& faulty : cases)
        EXPECT_THAT([&] { read(faulty.attributes, faulty.content); },
                    ThrowsMessage<std::runtime_error>(StrEq(faulty.error)));
    EXPECT_TRUE(log.contains(kLogError, "Fatal error: Failed to create 'early'"));
    // Kept out of the table because std::out_of_range is not a std::runtime_error. Presets exist
    // here, but not the one that last_preset names.
    EXPECT_THROW(readThreeKnobs("<Preset name='a'/>", "last_preset='b'"), std::out_of_range);
}

TEST_F(ConfigurationTest, AssetsThatHoldNoArchiveAreLoggedAndLeftOut) {
    // The 22 characters are encoded correctly, so decoding succeeds and the failure comes at the
    // next step, opening the archive. Text that cannot be decoded is refused outright, as the
    // table of faulty elements shows.
    const juce::String noArchive = juce::MemoryBlock("hello world, not a zip", 22).toBase64Encoding();
    read("name='c'",
         "<Assets>" + noArchive.toStdString() + "</Assets><Processors><P type='Early'/></Processors>");
    // The processor is still created and finds its text empty.
    EXPECT_EQ(configuration->getNumProcessors(), 1);
    EXPECT_EQ(knob(0).textAtCreation, "");
    EXPECT_TRUE(log.contains(kLogError, "Configuration 'c': its assets could not be read"));
}

TEST_F(ConfigurationTest, TheFirstOrTheNamedPresetIsAppliedAtCreation) {
    // The order in the document, b A a, differs from the sorted order, A a b. That separates the
    // first preset of the document, which is applied, from the first one listed. Names that differ
    // only in case are separate presets.
    const std::string presets = "<Preset name='b'><Late level='1'/></Preset><Preset name='A'/>"
                                "<Preset name='a'><Late level='3'/></Preset>";
    readThreeKnobs(presets);
    EXPECT_EQ(configuration->getPresetNames().joinIntoString(" "), "A a b");
    EXPECT_EQ(configuration->getLoadedPresetName(), "b");
    EXPECT_THAT(levels(), ElementsAre(0, 0, 1));

    // The name is matched exactly: 'a' has level 3, while 'A' would have left the Late at 0.
    readThreeKnobs(presets, "last_preset='a'");
    EXPECT_THAT(levels(), ElementsAre(0, 0, 3));

    // Having no presets is no error; the loaded name is then empty.
    readThreeKnobs("");
    EXPECT_EQ(configuration->getLoadedPresetName(), "");
}

TEST_F(ConfigurationTest, APresetNamesProcessorsByTypeAndIdAndResetsTheRest) {
    // In the third row the prefix ns: is ignored, the first two Early elements go to A and B in
    // turn, and the third finds no processor left. In the fifth, the id claims B, so the element
    // without an id goes to A although it comes later. In the last, an id of another type, a
    // lower-case tag and an unknown tag match nothing, and everything returns to 0.
    const std::pair<std::string, std::vector<int>> cases[] = {
        {"", {0, 0, 0}},
        {"<Early level='1'/>", {1, 0, 0}},
        {"<ns:Late level='3'/><Early level='1'/><Early level='2'/><Early level='4'/>", {1, 2, 3}},
        {"<Early uuid='" + kIdB + "' level='2'/>", {0, 2, 0}},
        {"<Early uuid='" + kIdB + "' level='2'/><Early level='1'/>", {1, 2, 0}},
        {"<Late uuid='" + kIdA + "' level='3'/><early level='1'/><Unknown/>", {0, 0, 0}},
    };
    for (const auto& [content, expected] : cases) {
        // The preset 'nines' comes first and is therefore applied on reading. The levels start at
        // 9, so an expected 0 proves a reset and not an untouched value.
        readThreeKnobs("<Preset name='nines'><Early level='9'/><Early level='9'/><Late level='9'/></Preset>"
                       "<Preset name='p'>" +
                       content + "</Preset>");
        EXPECT_TRUE(configuration->loadPreset("p"));
        EXPECT_EQ(levels(), expected) << content;
    }
    // Brings the levels back to 9 before the chain is asked to reset them without a preset.
    ASSERT_TRUE(configuration->loadPreset("nines"));
    configuration->getProcessorChain().resetAllToDefaults();
    EXPECT_THAT(levels(), ElementsAre(0, 0, 0));
}

TEST_F(ConfigurationTest, OnlyTheHandoverOfAPreloadKeepsBlocksOut) {
    readThreeKnobs("<Preset name='a'/><Preset name='b'><Late level='3'/></Preset>");
    // The lock is tried from another thread because a JUCE critical section lets its owner enter
    // again, so a try on the loading thread would succeed even while the lock is held. Waiting for
    // the answer keeps the result tied to this moment.
    const auto blockCouldRun = [&] {
        const auto tryLock = [&] {
            return juce::ScopedTryLock(configuration->getProcessorChain().getLock()).isLocked();
        };
        return std::async(std::launch::async, tryLock).get();
    };
    // The expectations sit inside callbacks that might not run at all; this flag makes such a
    // silent pass fail.
    bool handedOver = false;
    knob(2).onPreload = [&](const Knob::PresetPreview& preview) {
        EXPECT_EQ(preview.values->getIntAttribute("level"), 3);
        // Preloading may take long, so audio blocks must still be able to run here. The values of
        // the preset can already be read from the preview.
        EXPECT_TRUE(blockCouldRun());
        // The returned function runs later, with the lock held and before the new level is
        // applied: it still sees 0, not 3.
        return [&] {
            handedOver = true;
            EXPECT_EQ(knob(2).level, 0);
            EXPECT_FALSE(blockCouldRun());
        };
    };
    EXPECT_TRUE(configuration->loadPreset("b"));
    EXPECT_TRUE(handedOver);
}

TEST_F(ConfigurationTest, AFailedPresetIsLoggedAndKeepsTheLoadedName) {
    // The bad preset comes first, so it already fails during reading. That is logged and does not
    // stop the configuration from being built.
    readThreeKnobs("<Preset name='bad'><Early level='13'/></Preset><Preset name='good'/>");
    EXPECT_TRUE(log.contains(kLogError, "'bad': unlucky"));

    EXPECT_TRUE(configuration->loadPreset("good"));
    // A preset that fails gives false, while a name that does not exist throws. Neither changes
    // the loaded name.
    EXPECT_FALSE(configuration->loadPreset("bad"));
    EXPECT_THROW(std::ignore = configuration->loadPreset("absent"), std::out_of_range);
    EXPECT_EQ(configuration->getLoadedPresetName(), "good");
}

TEST_F(ConfigurationTest, AnExternalFileReplacesTheElementAndIsReadOnly) {
    folder.write(
        "there",
        encipher("<Configuration name='outer'><Processors><P type='Late'/></Processors></Configuration>"));
    // Nothing of the referring element survives: the name becomes outer, and the output count is
    // the default 2, not the 1 given here.
    read("name='inner' numOutputChannels='1' external='there'");
    EXPECT_EQ(configuration->getName(), "outer");
    EXPECT_EQ(configuration->getNumOutputChannels(), 2);
    EXPECT_EQ(configuration->getNumProcessors(), 1);
    EXPECT_TRUE(configuration->isReadOnly());
    // With no preset loaded the answer is false. With one loaded, the same call on a read-only
    // configuration throws.
    EXPECT_FALSE(configuration->updateLoadedPreset());
    EXPECT_EQ(configuration->getIdentityText(), "there");
    EXPECT_EQ(written().getStringAttribute("external"), "there");
    // Written back as a mere reference, so the content of the external file is not copied into the
    // document.
    EXPECT_EQ(written().getNumChildElements(), 0);

    // A missing file is logged and does not throw. The name comes from the element, but its
    // processors and presets are dropped, and it cannot be edited.
    readThreeKnobs("<Preset name='a'/>", "external='gone'");
    EXPECT_EQ(configuration->getName(), "c");
    EXPECT_EQ(configuration->getNumProcessors() + configuration->getNumPresets(), 0);
    EXPECT_TRUE(configuration->isReadOnly());
    EXPECT_TRUE(log.contains(kLogError, "'gone'"));
}

TEST_F(ConfigurationTest, AnExternalFileThatIsNoRegularFileIsMissing) {
    const IdlePipe pipe(folder, "pipe");
    for (const std::string& path : specialFiles(folder, pipe)) {
        // Adds the path to the message of a failure, as the same expectations run for several
        // files.
        SCOPED_TRACE(path);
        readThreeKnobs("<Preset name='a'/>", "external='" + path + "'");
        EXPECT_EQ(configuration->getNumProcessors() + configuration->getNumPresets(), 0);
        EXPECT_TRUE(configuration->isReadOnly());
        EXPECT_TRUE(log.contains(kLogError, "external file '" + path + "' not found"));
    }
    // Asked after the loop, when every path has been tried: reading must have turned the pipe down
    // without opening it and waiting.
    EXPECT_FALSE(pipe.keptAReaderWaiting());
}

TEST_F(ConfigurationTest, AReadOnlyConfigurationRefusesEveryEdit) {
    readThreeKnobs("<Preset name='a'/><Preset name='b'/>", "readOnly='1'");
    // A snapshot as text, so that an edit which changes something before throwing is caught as
    // well.
    const juce::String before = written().toString();
    const std::function<void()> edits[] = {
        [&] { configuration->setName("d"); },
        [&] { configuration->setNumOutputChannels(1); },
        [&] { configuration->setMonoTarget(true); },
        [&] { configuration->setVolumePosition(0); },
        [&] { configuration->changeListEntry(configuration->getSampleRates(), 96000, true); },
        [&] { configuration->addPreset("c"); },
        [&] { configuration->removePreset("a"); },
        [&] { configuration->updateLoadedPreset(); },
        [&] { configuration->copyPreset("a", "b"); },
        [&] { configuration->addProcessor("Early"); },
    };
    for (const auto& edit : edits)
        EXPECT_THAT(edit, ThrowsMessage<std::runtime_error>(StrEq("configuration is read-only")));
    EXPECT_EQ(written().toString(), before);
    // Loading a preset is no edit and stays allowed.
    EXPECT_TRUE(configuration->loadPreset("b"));
}

TEST_F(ConfigurationTest, EditsSurviveWritingAndReading) {
    read("name='c'", assetsXml({{"text", "hello"}}) +
                         "<Processors><P type='Late'/></Processors>"
                         "<Parameters><Parameter id='4' name='Loudness' defaultValue='0.25'/></Parameters>"
                         "<Modes><Mode><Parameter id='4' value='0.5'/></Mode></Modes>");
    // The mapping is added through the manager and not in the XML, so finding it at the end proves
    // that it was written.
    configuration->getParameterManager().addMapping({4, 7, 2}, {{-1.0f, 3.0f}});
    configuration->addProcessor("Early");
    // Removes one of the two default rates, leaving 48000. The next line adds an entry instead,
    // which makes the input counts 1,2.
    configuration->changeListEntry(configuration->getSampleRates(), 44100, false);
    configuration->changeListEntry(configuration->getInputChannelCounts(), 1, true);
    // An added preset becomes the loaded one, so 'first' is loaded after the loop. The names are
    // given out of step with the sorted order checked below.
    for (const char* name : {"copy", "dropped", "first"})
        EXPECT_TRUE(configuration->addPreset(name));
    EXPECT_FALSE(configuration->addPreset("copy"));
    // Changes the processor directly; the preset does not know of it until the next line stores
    // the current levels in 'first'. The copy then carries the 5 over to 'copy'.
    knob(0).level = 5;
    EXPECT_TRUE(configuration->updateLoadedPreset());
    EXPECT_TRUE(configuration->copyPreset("first", "copy"));
    EXPECT_FALSE(configuration->copyPreset("first", "absent"));
    EXPECT_TRUE(configuration->removePreset("dropped"));
    // Taken now because reading again destroys these processors. The ids must come back unchanged.
    const juce::String ids = knob(0).getUuid().toString() + knob(1).getUuid().toString();
    EXPECT_NE(knob(0).getUuid(), knob(1).getUuid());

    read(written());
    const juce::String assetDigest = "69a329523ce1ec88bf63061863d9cb14"; // md5sum of the md5sum of "hello"
    // The text starts with the name c and contains the input counts 1,2 and the rate 48000, as the
    // edits left them. The digest of the assets and both ids in chain order follow.
    EXPECT_EQ(configuration->getIdentityText(), "c021,248000" + assetDigest + ids);
    // The Late was there first, but the chain is sorted by order number, so the added Early is at
    // index 0.
    EXPECT_EQ(knob(0).getName(), "Early");
    EXPECT_EQ(knob(0).textAtCreation, "hello");
    EXPECT_EQ(configuration->getPresetNames().joinIntoString(" "), "copy first");
    EXPECT_EQ(configuration->getLoadedPresetName(), "first");
    EXPECT_TRUE(configuration->loadPreset("copy"));
    EXPECT_THAT(levels(), ElementsAre(5, 0));
    EXPECT_TRUE(configuration->getParameterManager().hasMapping({4, 7, 2}));
    // The mode sets 0.5, which wins over the default of 0.25.
    EXPECT_EQ(configuration->getParameterManager().getParameterValue(MetaParameterId(4)), 0.5f);
}

using ConfigurationThreaded = ConfigurationTest;

TEST_F(ConfigurationThreaded, TheLoadedNameCanBeReadWhilePresetsAreAdded) {
    constexpr int kNumPresets = 200;
    // A preset is loaded before the reader starts, so the name is not empty at any moment and each
    // of the 200 reads must count.
    readThreeKnobs("<Preset name='a'/>");
    auto reader = std::async(std::launch::async, [&] {
        int named = 0;
        for (int round = 0; round < kNumPresets; ++round)
            named += configuration->getLoadedPresetName().isNotEmpty() ? 1 : 0;
        // The thread counts and leaves the judgement to the main thread, which also waits for it
        // through get().
        return named;
    });
    for (int index = 0; index < kNumPresets; ++index)
        EXPECT_TRUE(configuration->addPreset("p" + juce::String(index)));
    EXPECT_EQ(reader.get(), kNumPresets);
    // The last one added is the loaded one: p199.
    EXPECT_EQ(configuration->getLoadedPresetName(), "p" + juce::String(kNumPresets - 1));
}

TEST_F(ConfigurationThreaded, APresetCanBeLoadedWhileAnEditorChangesTheOthers) {
    constexpr int kRounds = 100;
    readThreeKnobs("<Preset name='a'/>");
    auto host = std::async(std::launch::async, [&] {
        int loaded = 0;
        for (int round = 0; round < kRounds; ++round) {
            // A round adds 1 if the preset loads and takes 1 away if 'a' is missing from the
            // names. The sum reaches 100 only if all rounds succeed in both.
            loaded += configuration->loadPreset("a") ? 1 : 0;
            loaded -= configuration->getPresetNames().contains("a") ? 0 : 1;
        }
        return loaded;
    });
    for (int round = 0; round < kRounds; ++round) {
        const juce::String name = "p" + juce::String(round);
        EXPECT_TRUE(configuration->addPreset(name));
        EXPECT_TRUE(configuration->updatePreset(name));
        // Copying a preset onto itself is allowed and succeeds.
        EXPECT_TRUE(configuration->copyPreset(name, name));
        EXPECT_TRUE(configuration->removePreset(name));
    }
    EXPECT_EQ(host.get(), kRounds);
    // Each round removes what it added, so 'a' alone remains.
    EXPECT_EQ(configuration->getNumPresets(), 1);
}

TEST_F(ConfigurationThreaded, ItCanBeWrittenWhileAnEditorChangesItsPresets) {
    constexpr int kWrites = 100;
    readThreeKnobs("<Preset name='a'/>");
    // The two flags tie the threads together: the writer waits for the first edit, and the editor
    // goes on until the last write. Without them one side could finish before the other begins.
    std::atomic<bool> writing = true;
    std::atomic<int> edits = 0;
    auto writer = std::async(std::launch::async, [&] {
        while (edits == 0)
            std::this_thread::yield();
        int broken = 0;
        for (int round = 0; round < kWrites; ++round) {
            const juce::XmlElement element = written();
            const auto* presets = element.getChildByName("Presets");
            const int count = presets->getNumChildElements();
            // A snapshot may hold 'a' alone or 'a' and a complete 'b', depending on when it was
            // taken. Any other count, or a second child with another tag, means that a write saw
            // an edit half done.
            broken += count == 1 || (count == 2 && presets->getChildElement(1)->hasTagName("Preset")) ? 0 : 1;
        }
        writing = false;
        return broken;
    });
    while (writing) {
        EXPECT_TRUE(configuration->addPreset("b"));
        EXPECT_TRUE(configuration->removePreset("b"));
        // Counted after both the addition and the removal, so the writer starts once a full edit
        // has gone through.
        ++edits;
    }
    EXPECT_EQ(writer.get(), 0);
}

} // namespace
