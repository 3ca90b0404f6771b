/*
 * Exercises the loading of configuration documents through the process-wide manager, from packed
 * files, from a null stream and from parsed XML. The fixture empties the manager before each test,
 * and a helper alters a stamped document before handing it over, so that one stamp or version no
 * longer fits. Failures fall into three kinds: an unreadable source returns false, a wrong version
 * throws, and a broken stamp counts as loaded but yields no configurations. Log captures tell the
 * causes apart.
 */
#include "config/ConfigurationManager.h"

#include "config/Configuration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/documents/Documents.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace zelvo::test;

// Three of the four elements count: the tag matches in either case and Other is skipped. That
// gives Speaker 0, Headphones 1 and the external Speaker 2.
constexpr auto kConfigurations = R"(
    <Configuration name="Speaker"><Processors/></Configuration>
    <Other name="Ignored"/>
    <configuration name="Headphones"><Processors/></configuration>
    <Configuration name="Speaker" external="parts/external.config"/>)";

struct Manager : testing::Test {
    // The manager is a singleton, so whatever an earlier test loaded would otherwise still be
    // there.
    Manager() { manager.unload(); }

    /// Loads the stamped document after a change to its root.
    template <typename Change>
    void loadChanged(Change change) {
        // The change comes after stamping, so the stamps still describe the unchanged document.
        auto root = juce::parseXML(juce::String(stampDocument(kConfigurations)));
        change(*root);
        manager.loadDocument(std::move(root));
    }

    ConfigurationManager& manager = ConfigurationManager::getInstance();
    TempDir folder;
    LogCapture log;
};

TEST_F(Manager, ListsAndBuildsTheConfigurationsOfAFile) {
    folder.write("parts/external.config",
                 encipher("<Configuration name='Outside'><Processors/></Configuration>"));
    // The path is made relative to the working directory, yet the external part must still be
    // found beside the main file.
    const auto path = std::filesystem::relative(folder.write("main.config", packDocument(kConfigurations)));
    ASSERT_TRUE(manager.loadConfigurationFile(path.c_str()));
    EXPECT_TRUE(manager.isLoaded());
    EXPECT_TRUE(log.contains(kLogInfo, "'    Project             : Test' \n"));

    EXPECT_EQ(manager.getNumberOfConfigurations(), 3);
    // Two entries bear this name; the lookup gives the first.
    EXPECT_EQ(manager.getConfigIndexFromName("Speaker"), 0);
    EXPECT_EQ(manager.getConfigIndexFromName("Headphones"), 1);
    // Names are case-sensitive, unlike the element tags.
    EXPECT_EQ(manager.getConfigIndexFromName("headphones"), -1);
    EXPECT_EQ(manager.getConfigIndexFromName(nullptr), -1);

    EXPECT_EQ(manager.createConfiguration(1)->getName(), "Headphones");
    // Listed as Speaker, but once built it takes its name from the external file.
    EXPECT_EQ(manager.createConfiguration(2)->getName(), "Outside");
    EXPECT_THROW(manager.createConfiguration(3), std::out_of_range);
    EXPECT_THROW(manager.createConfiguration(-1), std::out_of_range);
}

TEST_F(Manager, AfterAFailedLoadAQueryTriesTheDefaultFile) {
    EXPECT_FALSE(manager.loadConfigurationFile(folder.path().c_str()));
    EXPECT_TRUE(log.contains(kLogError, "'" + folder.path() + "' does no exists as a file!"));
    EXPECT_FALSE(
        manager.loadConfigurationFile(folder.write("plain", stampDocument(kConfigurations)).c_str()));
    EXPECT_TRUE(log.contains(kLogError, "ConfigurationManager: read failed"));
    EXPECT_FALSE(manager.loadFromStream(nullptr));

    // The query itself sets off the attempt with the default file. The expected 0 holds as long as
    // no usable file lies at that path.
    EXPECT_EQ(manager.getNumberOfConfigurations(), 0);
    EXPECT_TRUE(
        log.contains(kLogInfo, "Using default configuration file '/system/vendor/etc/zelvomobile.config'"));
}

TEST_F(Manager, RefusesADocumentOfAnotherVersionOrOfNone) {
    EXPECT_THROW(
        loadChanged([](auto& root) { root.getChildByName("ExportVersion")->setAttribute("minor", 1); }),
        std::runtime_error);
    EXPECT_TRUE(log.contains(kLogError, "Cannot use incompatible config/runtime (3.1.9 and 3.0.9)"));
    // With no version element the document is taken for a legacy one and refused in the same way.
    EXPECT_THROW(loadChanged([](auto& root) { root.deleteAllChildElementsWithTagName("ExportVersion"); }),
                 std::runtime_error);
    EXPECT_TRUE(log.contains(kLogError, "(pre 2.0 (legacy) and 3.0.9)"));
    EXPECT_FALSE(manager.isLoaded());
}

TEST_F(Manager, AFailedIntegrityTestLoadsNoConfigurations) {
    for (const char* attribute : {"checksum", "exportTime", "validationHash"}) {
        // A fresh capture for each attribute, so the error logged for the previous one cannot
        // satisfy this round.
        const LogCapture failure;
        loadChanged(
            [&](auto& root) { root.setAttribute(attribute, root.getStringAttribute(attribute) + "0"); });
        EXPECT_TRUE(manager.isLoaded());
        EXPECT_EQ(manager.getNumberOfConfigurations(), 0);
        EXPECT_TRUE(failure.contains(kLogError, "ERROR CODE: 0x02351207 - Contact Zelvo officials"));
    }

    // The digits are compared as text, so upper-case ones do not match.
    loadChanged([](auto& root) {
        root.setAttribute("validationHash", root.getStringAttribute("validationHash").toUpperCase());
    });
    EXPECT_EQ(manager.getNumberOfConfigurations(), 0);
}

} // namespace
