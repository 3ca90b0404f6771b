/*
 * Calls readRegularFile on files, links and special files made in a temporary folder. Regular
 * files must come back byte for byte, and everything else as nullopt, quickly and without
 * blocking.
 */
#include "support/RegularFile.h"

#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace zelvo::test;
using zelvo::readRegularFile;

TEST(RegularFile, ReadsEveryByteOfARegularFileAndOfALinkToOne) {
    const TempDir folder;
    // The explicit length keeps the bytes after the embedded zero.
    const std::string content("a\0b\xff\n", 5);
    const std::string file = folder.write("file", content);
    std::filesystem::create_symlink(file, folder.path() + "/link");
    EXPECT_EQ(readRegularFile(file), content);
    EXPECT_EQ(readRegularFile(folder.path() + "/link"), content);
    // An empty file yields an empty string, which is distinct from the nullopt of a refusal.
    EXPECT_EQ(readRegularFile(folder.write("empty", "")), "");
}

TEST(RegularFile, AFileAboveTheBoundIsRefusedUnread) {
    const TempDir folder;
    const std::string file = folder.write("large", "");
    std::filesystem::resize_file(file, zelvo::kMaxRegularFileBytes + 1); // sparse: nothing is written
    EXPECT_EQ(readRegularFile(file), std::nullopt);
    // The same file is accepted once shortened, so its size alone caused the refusal. The bytes it
    // never had written read as zeros.
    std::filesystem::resize_file(file, 4096);
    EXPECT_EQ(readRegularFile(file), std::string(4096, '\0'));
}

TEST(RegularFile, AnythingElseIsRefusedAtOnce) {
    const TempDir folder;
    const IdlePipe pipe(folder, "pipe");
    // This device never runs out of data, so it has to be refused by its kind and not by reading
    // to an end. The link shows that the target is what counts.
    std::filesystem::create_symlink("/dev/urandom", folder.path() + "/device");
    std::vector<std::string> paths = specialFiles(folder, pipe);
    paths.push_back(folder.path() + "/device");
    paths.push_back(folder.path() + "/missing");
    paths.push_back("");

    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths)
        EXPECT_EQ(readRegularFile(path), std::nullopt) << path;
    // Bounds the time for all paths together, since opening a pipe with no writer can block.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(pipe.keptAReaderWaiting());
}

} // namespace
