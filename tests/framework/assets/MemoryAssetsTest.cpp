/*
 * Tests the asset store that holds its items in memory and travels as a ZIP archive, encoded as
 * text in an XML element. The text is a byte count, a point and the digits of juce::MemoryBlock.
 * Loading has three outcomes: the items are added, the bytes are no archive and the result is
 * false, or the text or archive is damaged and an exception is thrown. The later tests cover the
 * writing calls, the digest that follows the content and the read-only mode.
 */
#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"

#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;
using Assets = ZelvoPluginProcessorMemoryAssets;

// Made with Python's zipfile (deflated, stored, deflated) and hashlib.
constexpr auto kArchiveText = R"(
339.Psz.DPA....B....g.PqV5hhL....vH...fD....EEWcgwVZ5UlbuXDagQmK30FayF2xIwRz2NaFLPA.Psz.DPA.........
g.fh18HCE....T.....C....SYDVuPWXvMmKhkla.D.f+C.TKM.AT....f....PH......f..........T....PYsAGc4M..PsT.
BPw.T....f....PH.zpktnHC....LB...HA...............X......TTb0EFaooWYx8hQrEFctfWarA0RAH.ECPA.........
g.fh18HCE....T.....C...............fAvC...vTFg0KzEFby4hXo4FTKEf.TL.E....H....DB......H..........E...
.............FvZ....k0FbzkGTKUfA.....L..C.Pq....PB......)";
constexpr auto kArchiveDigest = "b7654f4bb9dc0082f0091accdd220980";
constexpr auto kDigestOfOnlyAbc = "c0aec5e4cbf6f7c1af76739c24fb19b7";
constexpr auto kDigestOfNothing = "d41d8cd98f00b204e9800998ecf8427e";

// Wraps the text in an element as a configuration would hold it. The result is false for bytes
// that are no archive, and exceptions pass through to the test.
bool load(Assets& assets, const juce::String& text, bool readOnly = false) {
    juce::XmlElement element("Assets");
    element.addTextElement(text);
    return assets.loadFromXml(&element, readOnly);
}

juce::String textOf(std::string_view bytes) {
    return juce::MemoryBlock(bytes.data(), bytes.size()).toBase64Encoding();
}

/// The archive with one 32-bit field replaced, counted from the first record with that signature.
juce::String patchedArchive(std::string_view signature, size_t offset, uint32_t value) {
    juce::MemoryBlock archive;
    archive.fromBase64Encoding(kArchiveText);
    // The signature has to occur in the archive, since the offset is added to the position found.
    // The value is copied in the machine's byte order, which must be little-endian to match ZIP.
    const size_t record = std::string_view(archive.begin(), archive.getSize()).find(signature);
    archive.copyFrom(&value, static_cast<int>(record + offset), sizeof value);
    return archive.toBase64Encoding();
}

void expectArchiveContent(const Assets& assets) {
    EXPECT_EQ(assets.listNames("").size(), 3);
    EXPECT_EQ(assets.readText("Equalizer/Flat.xml"), juce::String::repeatedString("<Flat/>", 20));
    // The zeros and the bytes above 127 would show up any handling of the data as text.
    EXPECT_THAT(assets.readData("SFX/taps.bin"), ElementsAre(0, 1, 128, 255, 0));
    // An item without bytes still exists; the two checks keep it apart from a missing one.
    EXPECT_TRUE(assets.exists("empty"));
    EXPECT_TRUE(assets.readData("empty").empty());
    EXPECT_EQ(assets.getDigest(), kArchiveDigest);
}

TEST(MemoryAssets, LoadsAForeignArchiveAndItsOwn) {
    Assets assets;
    // The line breaks inside the digits do not count as digits, so the wrapped literal loads as it
    // is.
    load(assets, kArchiveText);
    expectArchiveContent(assets);
    // Names are case-sensitive: only "SFX/taps.bin" is in the archive.
    EXPECT_EQ(assets.createInputStream("sfx/taps.bin"), nullptr);

    juce::XmlElement parent("Configuration");
    // Saving adds a child named "Assets" to the given parent, and that child is what loading
    // takes.
    assets.saveToXml(parent);
    Assets reloaded;
    reloaded.loadFromXml(parent.getChildByName("Assets"), true);
    expectArchiveContent(reloaded);

    Assets signedCount;
    // White space and a plus sign before the count are accepted, as in "+339".
    EXPECT_TRUE(load(signedCount, "\t+" + juce::String(kArchiveText).trimStart()));
    expectArchiveContent(signedCount);

    // A count beyond the digits is made up with zeros, after the archive's end.
    Assets padded;
    EXPECT_TRUE(
        load(padded, "400" + juce::String(kArchiveText).trim().fromFirstOccurrenceOf(".", true, false)));
    expectArchiveContent(padded);
}

TEST(MemoryAssets, NoBytesAndAnEmptyArchiveAreAnEmptyStore) {
    // A count without digits is 0, as juce::MemoryBlock reads it.
    for (const juce::String& text :
         {juce::String("0."), juce::String("."), juce::String(" +0."), zelvo::encodeAssetArchive({})}) {
        SCOPED_TRACE(text.toStdString());
        Assets assets;
        load(assets, text);
        EXPECT_EQ(assets.getDigest(), kDigestOfNothing);
        juce::XmlElement parent("Configuration");
        assets.saveToXml(parent);
        // An empty store adds no element at all, so a configuration without assets stays free of
        // one.
        EXPECT_EQ(parent.getNumChildElements(), 0);
    }
}

TEST(MemoryAssets, BytesThatAreNoArchiveGiveNoItems) {
    const juce::String archiveText = juce::String(kArchiveText).trim();
    const juce::String noArchive[] = {
        textOf("hello world, not a zip"),
        "3.AAAA",
        "30." + juce::String::repeatedString("A", 40),
        "3.AA\n\n\n",                       // fewer digits than bytes: the rest are zeros
        archiveText.dropLastCharacters(40), // so the end record is lost
        "2000000.AA",                       // zeros all through the end
        "-1.AA",                            // counts that are no size
        "99999999999999999999.AA",
    };
    for (const auto& text : noArchive) {
        SCOPED_TRACE(text.substring(0, 40).toStdString());
        Assets assets;
        // Such bytes give a plain false, unlike the damaged archives of the next test, which
        // throw. Even the huge counts must end this way without an attempt to reserve that much
        // memory.
        EXPECT_FALSE(load(assets, text));
        EXPECT_TRUE(assets.listNames("").isEmpty());
        EXPECT_EQ(assets.getDigest(), kDigestOfNothing);
    }

    Assets assets;
    assets.writeText("kept", "abc");
    EXPECT_FALSE(load(assets, "3.AAAA"));
    // A load that fails must leave the items already held in place.
    EXPECT_EQ(assets.readText("kept"), "abc");
}

TEST(MemoryAssets, DamagedTextThrowsAndAddsNothing) {
    constexpr auto kBadText = "BASE64 decoding failed";
    constexpr auto kBadArchive = "Failed to read entry in a asset";
    // Every ZIP record starts with one of these four-byte signatures: the header before an item's
    // data, its entry in the directory, and the record that closes the archive.
    constexpr auto kLocalHeader = "PK\3\4", kDirectoryEntry = "PK\1\2", kEndRecord = "PK\5\6";
    // Without a point the text cannot be decoded; the other cases decode but contradict
    // themselves. Offset 48 is the 30-byte header plus the 18 letters of "Equalizer/Flat.xml",
    // where the data begins. The size of 140 is 20 times the 7 characters of "<Flat/>". The entry
    // total at offset 10 has only 16 bits, so that patch also clears the lower half of the
    // directory size behind it.
    const std::pair<juce::String, const char*> cases[] = {
        {"", kBadText},
        {"12AAAA", kBadText},
        {patchedArchive(kLocalHeader, 0, 0), kBadArchive},
        {patchedArchive(kLocalHeader, 48, 0xffffffff), kBadArchive}, // the deflated bytes
        {patchedArchive(kDirectoryEntry, 24, 139), kBadArchive},     // the size, which is 140
        {patchedArchive(kDirectoryEntry, 24, 141), kBadArchive},
        {patchedArchive(kDirectoryEntry, 24, 0xffffffff), kBadArchive},
        {patchedArchive(kEndRecord, 10, 4), kBadArchive},      // one entry too many
        {patchedArchive(kEndRecord, 16, 100000), kBadArchive}, // the directory's offset
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.first.toStdString());
        Assets assets;
        EXPECT_THAT([&] { load(assets, damaged.first); },
                    ThrowsMessage<std::runtime_error>(StrEq(damaged.second)));
        // Entries read before the damage was met must not remain in the store.
        EXPECT_TRUE(assets.listNames("").isEmpty());
    }
}

TEST(MemoryAssets, ListsByPrefixWithDeeperNamesFirst) {
    Assets assets;
    for (const char* name : {"Equalizer/Rock.xml", "Equalizer/Flat.xml", "Equalizer/sub/b.xml", "SFX/a.xml"})
        assets.writeText(name, "");
    // The item in the subfolder precedes its siblings although "sub" sorts after "Flat" and
    // "Rock"; items of equal depth are in alphabetical order.
    EXPECT_EQ(assets.listNames("Equalizer/").joinIntoString(" "),
              "Equalizer/sub/b.xml Equalizer/Flat.xml Equalizer/Rock.xml");
    EXPECT_TRUE(assets.listNames("equalizer/").isEmpty());
}

/// Every way to make "abc" and a zero byte the content of "item".
std::vector<std::function<void(Assets&)>> writers() {
    // The literal "abc" has four bytes with its closing zero. Text is stored with that zero, so
    // the raw writes pass a length of 4 to match it.
    return {
        [](Assets& assets) { assets.writeText("item", "abc"); },
        [](Assets& assets) { assets.writeData("item", "abc", 4); },
        [](Assets& assets) { assets.createOutputStream("item")->write("abc", 4); },
        [](Assets& assets) {
            // The stream reads straight from the literal, as false tells it not to take a copy.
            juce::MemoryInputStream source("abc", 4, false);
            assets.writeFromStream("item", source);
        },
        [](Assets& assets) {
            // The folder is gone when the function returns, so the store must have taken the bytes
            // and not just the path.
            const zelvo::test::TempDir folder;
            assets.writeFromFile("item", juce::File(folder.write("file", {"abc", 4})));
        },
        [](Assets& assets) {
            // Removing the source proves that the copy has content of its own, and it keeps the
            // digest equal to that of a store with one item.
            assets.writeText("source", "abc");
            assets.copy("source", "item");
            assets.remove("source");
        },
    };
}

TEST(MemoryAssets, EveryWriteReplacesTheItemAndUpdatesTheDigest) {
    for (const auto& write : writers()) {
        Assets assets;
        // The older content is longer, so a write that did not truncate would leave a tail behind.
        assets.writeText("item", "something longer");
        write(assets);
        EXPECT_THAT(assets.readData("item"), ElementsAre('a', 'b', 'c', 0));
        // Reading as text stops at the stored zero, which therefore does not appear in the string.
        EXPECT_EQ(assets.readText("item"), "abc");
        EXPECT_EQ(assets.getDigest(), kDigestOfOnlyAbc);
    }
}

TEST(MemoryAssets, AMissingSourceLeavesTheTargetAlone) {
    Assets assets;
    assets.writeText("item", "abc");
    EXPECT_FALSE(assets.copy("missing", "item"));
    EXPECT_FALSE(assets.copy("missing", "other"));
    EXPECT_FALSE(assets.writeFromFile("item", juce::File()));
    EXPECT_FALSE(assets.remove("missing"));
    EXPECT_TRUE(assets.copy("item", "item"));
    // None of the calls may alter the digest, neither the failed ones nor the copy of an item onto
    // itself.
    EXPECT_EQ(assets.getDigest(), kDigestOfOnlyAbc);
}

TEST(MemoryAssets, OnlyARegularFileIsCopiedIn) {
    const zelvo::test::TempDir folder;
    const zelvo::test::IdlePipe pipe(folder, "pipe");
    Assets assets;
    for (const std::string& path : specialFiles(folder, pipe))
        EXPECT_FALSE(assets.writeFromFile("item", juce::File(path))) << path;
    EXPECT_FALSE(assets.exists("item"));
    // The pipe must be turned away without being opened, as a reader would wait for a writer that
    // never comes.
    EXPECT_FALSE(pipe.keptAReaderWaiting());
}

TEST(MemoryAssets, AReadOnlyStoreRefusesEveryChange) {
    auto changes = writers();
    // The item "empty" is in the archive, so the copy and the removal can only fail because of the
    // mode.
    changes.emplace_back([](Assets& assets) { assets.copy("empty", "item"); });
    changes.emplace_back([](Assets& assets) { assets.remove("empty"); });
    // Recomputing the digest counts as a change too, although it touches no item.
    changes.emplace_back(&Assets::updateDigest);
    changes.emplace_back(&Assets::clear);

    Assets assets;
    // The flag takes effect once the archive is in; the load itself must still be able to add the
    // items.
    load(assets, kArchiveText, true);
    for (const auto& change : changes)
        EXPECT_THAT([&] { change(assets); }, ThrowsMessage<std::runtime_error>(StrEq("asset is read-only")));
    EXPECT_EQ(assets.listNames("").size(), 3);
}

} // namespace
