/*
 * Checks that QuavFilter reads taps and sections from plain and packed text, rejects malformed
 * files as a whole, picks a block by sample rate and phase, and writes back what it read. The
 * fixture holds one filter that a test may read into several times, so a later read has to replace
 * what an earlier one left. The XML comes from the helpers in QuavText.h, which nest blocks in
 * channels and channels in a file.
 */
#include "effects/sonvale/QuavFilter.h"
#include "tests/effects/sonvale/QuavText.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;
using Values = std::vector<float>;

const Values kValues{0.1f, 0.9f, 0.9f, -2.0f};
/// The same, packed by Python.
const std::string kPacked = "zczMPWZmZj9mZmY/AAAAwA==";
const std::string kFir = "<FIR NbrOfTaps='4'><taps>[0.1 0.9 0.9 -2]</taps></FIR>";
// Under this topology a block needs both a FIR and an IIR element; the refusals below include a
// block that lacks either one.
const std::string kWithSections = "Topology='FIIR' Fs='48000'";

class Quav : public testing::Test {
protected:
    // The parse result is dereferenced unchecked, so the text must be well-formed XML even where
    // the filter is meant to refuse it.
    bool read(const std::string& text, bool headerOnly = false) {
        return filter.readFromXml(*juce::parseXML(juce::String(text)), headerOnly);
    }
    const std::vector<QuavCoefficients>& blocks() const { return filter.getChannels().at(0).blocks; }

    QuavFilter filter{{}, 0};
};

TEST_F(Quav, ReadsTapsAndSectionsInBothForms) {
    struct Case {
        std::string content;
        Values taps, sections;
        int latency;
    };
    // Without LatencySamples the latency is the index of the first largest positive tap: 0.1, 0.9,
    // 0.9, -2 gives 1, and -1, 0, -2, 0 has no positive tap and gives 0. In plain text the section
    // elements decide the number of sections, so a stated count of 9 still yields one. One packed
    // string serves both the taps marked big-endian and the unmarked sections, so the mark does
    // not change how it reads.
    for (const Case& test :
         std::vector<Case>{{kFir + "<IIR NbrOfSections='9'><section>[0.1  0.9 0.9 -2]</section></IIR>",
                            kValues, kValues, 1},
                           {"<fir NbrOfTaps='4' isBinaryData='1' isBigEndian='1'>" + kPacked +
                                "</fir><IIR NbrOfSections='1' isBinaryData='1'>" + kPacked + "</IIR>",
                            kValues, kValues, 1},
                           {"<FIR NbrOfTaps='4'>[-1;;-2</FIR><IIR/>", {-1, 0, -2, 0}, {}, 0}}) {
        ASSERT_TRUE(read(quavFile(quavChannel(quavBlock(test.content, kWithSections))))) << test.content;
        EXPECT_EQ(blocks().at(0).taps, test.taps);
        EXPECT_EQ(blocks().at(0).sections, test.sections);
        EXPECT_EQ(blocks().at(0).latencySamples, test.latency);
        EXPECT_EQ(blocks().at(0).linearGain, 1);
    }
}

TEST_F(Quav, RefusesMalformedFiles) {
    const std::string good = quavChannel(quavBlock(kFir));
    std::vector<std::string> files{"<Zelvo/>", quavFile(good, "ChannelCount='65'"),
                                   quavFile(good, "ChannelCount='-1'"), quavFile(good, "filterGain='1e60'")};
    // These stand in a second channel behind a good one, so a late failure must also discard the
    // channel already read. The last count is 2^30 sections of four values, 2^32 in all, which
    // would wrap to 0 in 32 bits.
    for (const std::string& content : std::vector<std::string>{
             "<IIR/>", kFir, "<FIR NbrOfTaps='-1'/><IIR/>", "<FIR NbrOfTaps='16777213'/><IIR/>",
             "<FIR NbrOfTaps='1'>1e60</FIR><IIR/>",
             "<FIR NbrOfTaps='1' isBinaryData='1'>AADAfw==</FIR><IIR/>",
             kFir + "<IIR><section>1 2 3</section></IIR>", kFir + "<IIR><section>1 2 3 1e60</section></IIR>",
             kFir + "<IIR NbrOfSections='-1' isBinaryData='1'/>",
             kFir + "<IIR NbrOfSections='1073741824' isBinaryData='1'/>"})
        files.push_back(quavFile(good + quavChannel(quavBlock(content, kWithSections))));
    for (const std::string& file : files) {
        ASSERT_TRUE(read(quavFile(good)));
        EXPECT_FALSE(read(file)) << file;
        EXPECT_TRUE(filter.getChannels().empty());
    }
    // Reading the header alone succeeds on the file just refused, because its coefficients are not
    // examined.
    EXPECT_TRUE(read(files.back(), true));
}

TEST_F(Quav, SortsAndChoosesBlocksAndLeavesOutTruncatedOnes) {
    const std::string truncated = "<FIR NbrOfTaps='5' isBinaryData='1'>" + kPacked + "</FIR>";
    // Packed data shorter than its tap count costs the file that one block, not the whole read.
    // The lower-case topology does not demand an IIR element.
    ASSERT_TRUE(read(quavFile(quavChannel(quavBlock(kFir, "Fs='48000' Topology='fiir'") + quavBlock(kFir) +
                                          quavBlock(truncated, "Fs='44100' MinPhase='1'") +
                                          quavBlock(kFir, "Fs='44100'")))));
    EXPECT_TRUE(filter.hasDroppedBlocks());
    ASSERT_EQ(blocks().size(), 3U);

    bool minimumPhase = false;
    // Blocks are sorted by rate, then with minimum phase last. The flag passed in does not bind
    // the choice; it is overwritten with the phase of the block chosen, which at 44100 is the sole
    // one left.
    EXPECT_EQ(filter.getCoefficients(0, 48000, minimumPhase), &blocks()[2]);
    EXPECT_TRUE(minimumPhase);
    EXPECT_EQ(filter.getCoefficients(0, 44100, minimumPhase), &blocks()[0]);
    EXPECT_FALSE(minimumPhase);
    EXPECT_EQ(filter.getCoefficients(0, 96000, minimumPhase), nullptr);
    EXPECT_EQ(filter.getCoefficients(1, 48000, minimumPhase), nullptr);
}

TEST_F(Quav, WritesWhatItRead) {
    const std::string header =
        "ChannelCount='2' CreationDate='d' CreationTime='t' FileName='f' NumberRepresentation='n' "
        "ProjectName='p' Technology='q' filterGain='0.5' minphasePrefered='0'";
    const std::string packed = " isBinaryData='1' isBigEndian='0'>" + kPacked;
    const std::string file = quavFile(
        "<Channel Name='L' Number='3' GaindB='1.5' Delayms='2.5' MaxFilterGaindB='3.5'>" +
            quavBlock("<FIR NbrOfTaps='4'" + packed + "</FIR><IIR NbrOfSections='1'" + packed + "</IIR>",
                      kWithSections + " MinPhase='1' LatencySamples='7' LinGain='0.25'") +
            "</Channel>",
        header);
    ASSERT_TRUE(read(file));
    ASSERT_TRUE(read(filter.writeToXml(false)->toString().toStdString()));
    const auto written = filter.writeToXml(true);
    // The attributes must come back in the same order too, since their order is not ignored.
    // ChannelCount stays 2 although one channel is present, so the stated header is kept, not
    // recounted.
    EXPECT_TRUE(written->getFirstChildElement()->isEquivalentTo(
        juce::parseXML(juce::String(file))->getFirstChildElement(), false))
        << written->toString();
}

} // namespace
