/*
 * Checks the configuration tool from both ends. One test loads an already packed document through
 * the library and inspects what arrives; the others run the command in a temporary folder and
 * judge its exit status, messages and files. The fixture gives each of them a fresh folder, so
 * keys and output from one test cannot reach another.
 */
#include "config/Configuration.h"
#include "config/ConfigurationManager.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using testing::HasSubstr;
using zelvo::test::readFile;

TEST(ZelvoConfig, APackedDocumentLoadsWithEverythingThatItRefersTo) {
    auto& manager = ConfigurationManager::getInstance();
    ASSERT_TRUE(manager.loadConfigurationFile(PACKED_DIR "/document.config"));
    ASSERT_EQ(manager.getConfigIndexFromName("Bass & Höhen"), 0);
    EXPECT_EQ(manager.createConfiguration(1)->getName(), "Accessory");

    const auto configuration = manager.createConfiguration(0);
    EXPECT_EQ(configuration->getParameterManager().getCurve({4, 7, 2}),
              (MappingCurve{{-1.0f, 0.5f}, {1.0f, 8.0f}}));

    juce::XmlElement written("Configuration");
    configuration->writeToXml(written, false);
    // The comparison is made on serialised XML, where the > of the filter text appears as an
    // entity.
    EXPECT_THAT(written.toString().toStdString(), HasSubstr(R"(<filter:2 0="1 &gt; 0"/>)"));

    ZelvoPluginProcessorMemoryAssets assets;
    assets.loadFromXml(written.getChildByName("Assets"), false);
    EXPECT_EQ(assets.readText("Equalizer/Flat.xml"), "<Flat/>\n");
    // Kept before updateDigest runs, so the digest that came with the document can be compared
    // with the recomputed one.
    const juce::String packedDigest = assets.getDigest();
    assets.updateDigest();
    EXPECT_EQ(packedDigest, assets.getDigest());
}

struct ZelvoConfigCommand : testing::Test {
    /// Runs the tool with keys of its own; its messages go to `errors`.
    bool run(const std::string& arguments) {
        // After the cd, relative names such as keys, errors and source.xml refer to the test's
        // folder. The status is zero only if both the cd and the tool succeed.
        const std::string command =
            "cd '" + folder.path() + "' && " ZELVO_CONFIG " " + arguments + " --keys keys 2>errors";
        const bool succeeded = std::system(command.c_str()) == 0;
        // The shell creates this file even when the tool prints nothing, and each run overwrites
        // it.
        errors = readFile(folder.path() + "/errors");
        return succeeded;
    }

    zelvo::test::TempDir folder;
    std::string errors;
};

TEST_F(ZelvoConfigCommand, KeysArePrivateAndNeverReplaced) {
    ASSERT_TRUE(run("keygen")) << errors;
    const std::string keyFile = folder.path() + "/keys/document-key.hex";
    const std::string key = readFile(keyFile);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(keyFile).permissions(), perms::owner_read | perms::owner_write);

    EXPECT_FALSE(run("keygen"));
    // With one of the two files gone, --if-absent must still refuse, because filling the gap could
    // replace the key that remains. The final comparison covers both refused runs.
    std::filesystem::remove(folder.path() + "/keys/integrity-tag.txt");
    EXPECT_FALSE(run("keygen --if-absent"));
    EXPECT_THAT(errors, HasSubstr("lacks integrity-tag.txt"));
    EXPECT_EQ(readFile(keyFile), key);
}

TEST_F(ZelvoConfigCommand, ABadSourceIsReportedAndLeavesNoOutput) {
    folder.write("bad.txtpb", "mappings { no_such_field: 1 }");
    const std::pair<const char*, const char*> cases[] = {
        {"<a>\n<Configuration>\n</a>", "source.xml:3: unexpected </a>"},
        {"<a><Configuration name='b & c'/></a>", "source.xml:1: malformed XML"},
        {"<a><Configuration><Assets folder='gone'/></Configuration></a>",
         "cannot find 'gone' in .; name the folder that holds it with --search"},
        {"<a><Configuration><MetaParameterSettings file='bad.txtpb'/></Configuration></a>", "no_such_field"},
    };
    for (const auto& [source, message] : cases) {
        folder.write("source.xml", source);
        EXPECT_FALSE(run("pack source.xml out.config"));
        EXPECT_THAT(errors, HasSubstr(message));
        EXPECT_FALSE(std::filesystem::exists(folder.path() + "/out.config"));
    }
}

} // namespace
