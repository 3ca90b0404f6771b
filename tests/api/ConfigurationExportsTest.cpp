/*
 * Drives the C entry points that load configuration documents, describe them and create instances,
 * chiefly with damaged or odd input. Documents go into one process-wide ConfigurationManager,
 * which keeps the first one it accepts, so the tests unload it or call loadConfigurations before
 * they rely on its content. Log messages are captured to tell why a call failed, since the return
 * codes are coarse. An instance that a test creates is destroyed by hand.
 */
#include "api/ZelvoException.h"
#include "api/ZelvoObj.h"
#include "config/ConfigurationManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/TestHost.h"

#include <gmock/gmock.h>

namespace {

using namespace zelvo::test;
using testing::ElementsAre;

// Copies a C array and its count, so that names compare by their text and not by their addresses.
// Neither int nor std::string can be built from the pointers passed here, so the braces pick the
// constructor that takes a range.
template <class Result, class Element>
std::vector<Result> listOf(const Element* elements, int count) {
    return {elements, elements + count};
}

TEST(ConfigurationExports, ADamagedDocumentLeavesRoomForAGoodOneWhichThenStays) {
    ConfigurationManager::getInstance().unload();
    const TempDir folder;
    const std::string stamped = stampDocument(Tuning{}.toXml());
    const std::string packed = encipher(stamped);
    // Edits the stamped text before it is enciphered, so the result deciphers properly and differs
    // only in the edited attribute.
    const auto replaced = [&](const char* from, const char* to) {
        return encipher(juce::String(stamped).replace(from, to).toStdString());
    };
    const auto initialize = [&](const std::string& content) {
        return Zelvo_initialize(folder.write("tuning.config", content).c_str());
    };

    EXPECT_EQ(Zelvo_initialize((folder.path() + "/missing").c_str()), ZELVO_ERROR_FAILED);
    // In turn: the document never enciphered, one cut in half, and one of another major version.
    // None of them may occupy the manager, or the good document below would be refused.
    for (const std::string& damaged :
         {stamped, packed.substr(0, packed.size() / 2), replaced("major='3'", "major='4'")})
        EXPECT_EQ(initialize(damaged), ZELVO_ERROR_FAILED) << damaged;

    ASSERT_EQ(initialize(packed), ZELVO_OK);
    // A second document is refused while one is loaded, and the single configuration of the first
    // remains.
    EXPECT_EQ(initialize(packDocument("")), ZELVO_ERROR_FAILED);
    EXPECT_EQ(Zelvo_getNumberOfConfigurations(), 1);

    // Without this, the next call would be refused merely because a document is still loaded. An
    // altered checksum then gives ZELVO_OK but no configurations, so the return code alone does
    // not show that something was loaded.
    ConfigurationManager::getInstance().unload();
    EXPECT_EQ(initialize(replaced("checksum='", "checksum='x")), ZELVO_OK);
    EXPECT_EQ(Zelvo_getNumberOfConfigurations(), 0);
}

TEST(ConfigurationExports, OnlyRegularFilesAreRead) {
    const TempDir folder;
    const IdlePipe pipe(folder, "pipe");
    // Written empty just to obtain its path; each pass of the loop fills it with a document that
    // refers to the special file.
    const std::string tuning = folder.write("tuning.config", "");
    for (const std::string& path : specialFiles(folder, pipe)) {
        SCOPED_TRACE(path);
        ConfigurationManager::getInstance().unload();
        const LogCapture log;
        EXPECT_EQ(Zelvo_initialize(path.c_str()), ZELVO_ERROR_FAILED);
        EXPECT_TRUE(log.contains(kLogError, "'" + path + "' does no exists as a file!"));

        // An external configuration that is no regular file is missing: the instance has no processors.
        ConfigurationManager::getInstance().unload();
        folder.write("tuning.config", packDocument("<Configuration name='Far' external='" + path + "'/>"));
        ASSERT_EQ(Zelvo_initialize(tuning.c_str()), ZELVO_OK);
        ZelvoObj* handle = nullptr;
        ASSERT_EQ(Zelvo_create(&handle, 0), ZELVO_OK);
        EXPECT_EQ(validateHandle(handle)->getNumProcessors(), 0);
        EXPECT_TRUE(validateHandle(handle)->isReadOnly());
        Zelvo_destroy(handle);
    }
    // Opening a pipe for reading can block until a writer comes, which would hang the caller.
    // Checked last, when the pipe has been tried both as the document and as an external
    // configuration.
    EXPECT_FALSE(pipe.keptAReaderWaiting());
}

TEST(ConfigurationExports, DescriptionsAreSortedAndBuiltOnce) {
    loadConfigurations(R"(
        <Configuration name="Speaker" numInputChannels="2,1" numOutputChannels="4" fs="96000,44100" volume="before">
          <Processors><Processor type="VolumeCtrl"/><Processor type="SumDifference"/></Processors>
          <Presets><Preset name="b"/><Preset name="Z"/></Presets>
        </Configuration>
        <Configuration name="Bare"><Processors/></Configuration>
        <Configuration name="NoRate" fs="48000,,44100"><Processors/></Configuration>)");
    const LogCapture log;
    const ZelvoConfigurationInfo* info = Zelvo_enumConfigurations(0);
    ASSERT_NE(info, nullptr);
    // The count is taken after the first description is built: the second request must return the
    // same pointer and log nothing more.
    const size_t logged = log.messages().size();
    EXPECT_EQ(Zelvo_enumConfigurations(0), info);
    EXPECT_EQ(log.messages().size(), logged);

    const ZelvoConfigurationInfo* bare = Zelvo_enumConfigurations(1);
    ASSERT_NE(bare, nullptr);
    // An empty list is a null pointer with nothing to read, not a pointer to an empty array.
    EXPECT_EQ(bare->processorNames, nullptr);
    EXPECT_EQ(bare->presetNames, nullptr);

    EXPECT_STREQ(info->name, "Speaker");
    EXPECT_EQ(info->numOutputChannels, 4);
    EXPECT_EQ(info->volumePosition, ZELVO_VOLUME_BEFORE);
    EXPECT_THAT(listOf<int>(info->inputChannelCounts, info->numInputChannelCounts), ElementsAre(1, 2));
    EXPECT_THAT(listOf<int>(info->sampleRates, info->numSampleRates), ElementsAre(44100, 96000));
    // Processors keep the order of the document, which is their order in the chain; sorted,
    // SumDifference would come first. The numbers and the preset names are sorted, capitals ahead
    // of small letters.
    EXPECT_THAT(listOf<std::string>(info->processorNames, info->numProcessors),
                ElementsAre("VolumeCtrl", "SumDifference"));
    EXPECT_THAT(listOf<std::string>(info->presetNames, info->numPresets), ElementsAre("Z", "b"));

    // The empty entry between the two commas makes the whole description fail; it is not skipped
    // to leave two good rates.
    EXPECT_EQ(Zelvo_enumConfigurations(2), nullptr);
    EXPECT_TRUE(log.contains(
        kLogError, "Zelvo_enumConfigurations: Abnormal condition detected: a supported sample rate"));
    EXPECT_EQ(Zelvo_enumConfigurations(~0U), nullptr);
}

TEST(ConfigurationExports, CreateNeedsAConfigurationThatCanBeBuilt) {
    loadConfigurations(Tuning{}.toXml("Good") + Tuning{.types = {"Unknown"}}.toXml("Bad"));
    EXPECT_EQ(Zelvo_getConfigIndexFromName("Bad"), 1);
    EXPECT_EQ(Zelvo_getConfigIndexFromName("bad"), -1);
    EXPECT_EQ(Zelvo_getConfigIndexFromName(nullptr), -1);

    const LogCapture log;
    ZelvoObj* handle = nullptr;
    EXPECT_EQ(Zelvo_create(nullptr, 0), ZELVO_ERROR_PARAMETER);
    // Below the range, a configuration with an unknown processor, and past the end: all give the
    // same code, and the handle stays null.
    for (const int index : {-1, 1, 2})
        EXPECT_EQ(Zelvo_create(&handle, index), ZELVO_ERROR_NOT_AVAILABLE);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(log.contains(kLogError, "Zelvo_create: No configuration found: Failed to create: Unknown"));
}

TEST(ConfigurationExports, AssetsThatCannotBeReadStopNoInstance) {
    const juce::String noArchive = juce::MemoryBlock("hello world, not a zip", 22).toBase64Encoding();
    loadConfigurations(
        Tuning{.types = {"VolumeCtrl"}, .otherXml = "<Assets>" + noArchive.toStdString() + "</Assets>"}.toXml(
            "Phone"));
    const LogCapture log;
    ZelvoObj* handle = nullptr;
    ASSERT_EQ(Zelvo_create(&handle, 0), ZELVO_OK);
    Zelvo_destroy(handle);
    EXPECT_TRUE(log.contains(kLogError, "Configuration 'Phone': its assets could not be read"));
}

TEST(ConfigurationExports, ALookupThatFailsInsideFindsNothing) {
    ConfigurationManager::getInstance().unload();
    const LogCapture restoresTheSink;
    // Throws from within the lookup, as soon as it logs at the info level. The export has to turn
    // that into -1, for an exception must not reach a C caller. The sink is set after the unload,
    // whose own messages would otherwise throw here.
    logSink = [](void*, int level, const char*) { return level == kLogInfo ? throw std::bad_alloc() : 0; };
    EXPECT_EQ(Zelvo_getConfigIndexFromName("Speaker"), -1);
}

TEST(ZelvoException, ReadsAsItsCode) {
    EXPECT_STREQ(ZelvoException(ZELVO_OK).what(), "operation succeeded");
    EXPECT_STREQ(ZelvoException(ZELVO_ERROR_BUSY).what(), "busy");
    EXPECT_STREQ(ZelvoException(13).what(), "undefined error");
    EXPECT_STREQ(ZelvoException(-1).what(), "undefined error");
}

} // namespace
