/*
 * Tests the asset store that keeps each item as a file directly in one root folder. Item names may
 * contain slashes, but these never become folders. The store sits one level below a temporary
 * folder, so that a file written outside the root would be noticed. Links to special files check
 * that the store neither reads them nor waits on them.
 */
#include "framework/assets/FileBasedZelvoPluginProcessorAssets.h"

#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// The members build on each other in this order, from the folder to the root path to the store.
struct FolderAssets : testing::Test {
    zelvo::test::TempDir folder;
    juce::File root{folder.path() + "/store"};
    FileBasedZelvoPluginProcessorAssets assets{root};
};

TEST_F(FolderAssets, AnItemIsOneFileInTheRoot) {
    ASSERT_TRUE(assets.writeText("Equalizer/Flat.xml", "one\ntwo"));
    // The slash of the name is a backslash in the file name, which keeps the item in the root. The
    // file holds the bare text with no zero after it.
    EXPECT_EQ(zelvo::test::readFile(folder.path() + "/store/Equalizer\\Flat.xml"), "one\ntwo");
    EXPECT_TRUE(assets.copy("Equalizer/Flat.xml", "SFX/Flat.xml"));
    EXPECT_EQ(assets.readText("SFX/Flat.xml"), "one\ntwo");
    EXPECT_EQ(assets.listNames("Equalizer/"), juce::StringArray("Equalizer/Flat.xml"));

    // This store refuses raw data, and the last listing confirms that no file was left behind.
    EXPECT_FALSE(assets.writeData("data", "abc", 3));
    EXPECT_TRUE(assets.remove("Equalizer/Flat.xml"));
    EXPECT_FALSE(assets.remove("Equalizer/Flat.xml"));
    EXPECT_EQ(assets.listNames(""), juce::StringArray("SFX/Flat.xml"));
}

TEST_F(FolderAssets, CopyingNeverLosesTheTarget) {
    assets.writeText("item", "abc");
    EXPECT_FALSE(assets.copy("missing", "item"));
    // Copying an item onto itself must not empty the target before the source has been read.
    EXPECT_TRUE(assets.copy("item", "item"));
    EXPECT_EQ(assets.readText("item"), "abc");
}

TEST_F(FolderAssets, OnlyRegularFilesAreItems) {
    const zelvo::test::IdlePipe pipe(folder, "pipe");
    assets.writeText("kept", "abc");
    for (const std::string& path : specialFiles(folder, pipe)) {
        SCOPED_TRACE(path);
        const std::string item = std::filesystem::path(path).filename();
        // The links carry the names of the special files and lie inside the root, so the name
        // alone gives no reason to refuse them.
        std::filesystem::create_symlink(path, root.getChildFile(item).getFullPathName().toStdString());
        // A file of the kernel's is a regular file, there to be found, but it cannot be read as one.
        if (!std::filesystem::is_regular_file(path)) {
            EXPECT_FALSE(assets.exists(item));
            EXPECT_FALSE(assets.listNames("").contains(item));
            EXPECT_FALSE(assets.remove(item));
        }
        EXPECT_EQ(assets.createInputStream(item), nullptr);
        EXPECT_TRUE(assets.readText(item).isEmpty());
        EXPECT_TRUE(assets.readData(item).empty());
        // The copy has to fail before it touches the target, whose text is checked next.
        EXPECT_FALSE(assets.copy(item, "kept"));
        EXPECT_EQ(assets.readText("kept"), "abc");
    }
    EXPECT_FALSE(pipe.keptAReaderWaiting());
}

TEST_F(FolderAssets, NoNameLeadsOutOfTheRoot) {
    // As relative paths these would mean the root itself, its parent or a home directory; removing
    // one of them could delete far more than an item.
    for (const char* name : {"", ".", "..", "~", "~root"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(assets.exists(name));
        EXPECT_EQ(assets.createInputStream(name), nullptr);
        EXPECT_FALSE(assets.remove(name));
        EXPECT_FALSE(assets.writeText(name, "abc"));
    }
    EXPECT_TRUE(root.isDirectory());
    // Accepted, because with its slash replaced the name is an ordinary one inside the root.
    EXPECT_TRUE(assets.writeText("../item", "abc"));
    EXPECT_EQ(root.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 0);
}

} // namespace
