/*
 * Checks reading and writing of filter banks kept as XML, with taps as text or as binary data.
 * `read` parses a string and fills a `FilterBankFile`, whose filters are then found by channel,
 * sample rate and phase type. A read replaces what the object held before, even when it fails.
 * Most cases start from `kBank` or alter it by replacing its one empty `FIR` element, so that
 * element must stay unique there.
 */
#include "dsp/filterbank/FilterBankFile.h"

#include "tests/support/Signals.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

constexpr const char* kBank =
    R"(<any><filterbank ChannelCount="2" FilterBankType="ParallelFIR" ProjectName="P">
  <Channel Number="7">
    <Coefficients Topology="FIR" Fs="48000">
      <FIR NbrOfTaps="5" LoCutoff="60.5" HiCutoff="500" StopbAttendB="90" TransBandWidthHz="40">
        <taps>[0.5 0.25;0.125]</taps></FIR></Coefficients>
    <Coefficients Fs="48000" Type="MinimumPhase">
      <FIR NbrOfTaps="3" isBinaryData="true">AAAAPwAA
        gL4=</FIR></Coefficients>
    <Coefficients Fs="44100" Type="Unknown"><FIR NbrOfTaps="1">inf</FIR></Coefficients>
  </Channel>
  <Channel><Coefficients Fs="48000" AvgDelaySmpl="9"><FIR/></Coefficients></Channel>
</filterbank></any>)";

int read(FilterBankFile& file, const juce::String& text, bool headerOnly = false) {
    // `parseXML` returns null for text that is no XML, so the reader also has to cope with a null
    // element. The parsed tree lives until the call is over.
    return readFilterBankFile(file, juce::parseXML(text).get(), headerOnly);
}

TEST(FilterBankFile, ReadsTextAndBinaryFilters) {
    FilterBankFile file;
    ASSERT_EQ(read(file, kBank), 0);
    EXPECT_EQ(file.channelCount, 2);
    EXPECT_EQ(file.filterBankType, "ParallelFIR");

    const FilterBankFilter* linear = file.findFilter(0, 48000, FilterPhaseType::LinearPhase);
    ASSERT_NE(linear, nullptr);
    // Three values are given for five declared taps, and the rest is filled with zeros. Brackets
    // and semicolons merely separate the numbers.
    EXPECT_THAT(linear->taps, ElementsAre(0.5f, 0.25f, 0.125f, 0.0f, 0.0f));
    // Without a stated delay a linear-phase filter gets (5 - 1) / 2 = 2 and the minimum-phase one
    // 0; a stated one, such as the 9 in the second channel, is kept.
    EXPECT_EQ(linear->avgDelaySamples, 2);
    EXPECT_EQ(linear->loCutoff, 60);
    EXPECT_TRUE(linear->isUsable());

    const FilterBankFilter* minimum = file.findFilter(0, 48000, FilterPhaseType::MinimumPhase);
    ASSERT_NE(minimum, nullptr);
    // The binary data is broken over two lines, which must not disturb the decoding; the third tap
    // is missing and becomes 0.
    EXPECT_THAT(minimum->taps, ElementsAre(0.5f, -0.25f, 0.0f));
    EXPECT_EQ(minimum->avgDelaySamples, 0);

    EXPECT_EQ(file.channels[0].filters[2].phaseType, FilterPhaseType::NotSet);
    EXPECT_FALSE(file.channels[0].filters[2].isUsable());
    EXPECT_EQ(file.channels[1].filters[0].avgDelaySamples, 9);
    EXPECT_FALSE(file.channels[1].filters[0].isUsable());
}

TEST(FilterBankFile, HasFiltersOnlyWhenEveryChannelDoes) {
    FilterBankFile file;
    ASSERT_EQ(read(file, kBank), 0);
    // True although the second channel's filter has no taps: rate and phase type decide here, not
    // `isUsable`.
    EXPECT_TRUE(file.hasFilters(48000, 2, FilterPhaseType::LinearPhase));
    EXPECT_FALSE(file.hasFilters(48000, 3, FilterPhaseType::LinearPhase));
    EXPECT_FALSE(file.hasFilters(48000, 2, FilterPhaseType::MinimumPhase));
    // With no channels asked for there is nothing to miss, so any rate and type will do.
    EXPECT_TRUE(file.hasFilters(8000, 0, FilterPhaseType::MixedPhase));
    EXPECT_EQ(file.findFilter(-1, 48000, FilterPhaseType::LinearPhase), nullptr);

    // Reading the header alone still clears the channels left from the full read before.
    ASSERT_EQ(read(file, kBank, true), 0);
    EXPECT_EQ(file.projectName, "P");
    EXPECT_TRUE(file.channels.empty());
}

TEST(FilterBankFile, AMalformedFileLeavesNoChannels) {
    const juce::String bank = kBank;
    // The last two texts declare a negative number of taps and one more than 2^20 = 1048576. Like
    // the others they must return 2.
    for (const juce::String& text :
         {juce::String("no XML"), juce::String("<Zelvo/>"), bank.replace("<FIR/>", ""),
          bank.replace("<FIR/>", R"(<FIR NbrOfTaps="-1"/>)"),
          bank.replace("<FIR/>", R"(<FIR NbrOfTaps="1048577"/>)")}) {
        FilterBankFile file;
        // Fills the object first, so that the empty list below proves the failed read cleared it.
        ASSERT_EQ(read(file, kBank), 0);
        EXPECT_EQ(read(file, text), 2) << text;
        EXPECT_TRUE(file.channels.empty());
    }
}

TEST(FilterBankFile, WhatIsWrittenReadsBackBitForBit) {
    FilterBankFile file;
    ASSERT_EQ(read(file, kBank), 0);
    // Leaves the filter with the infinite tap and no phase type out of the round trip.
    file.channels[0].filters.pop_back();
    std::vector<float>& taps = file.channels[0].filters[0].taps;
    taps = zelvo::test::noise(500);
    // A tiny and a nearly largest float show that the written form keeps the full range and
    // precision.
    taps.insert(taps.end(), {1.2345678e-30f, -3.4e38f});
    const juce::String text = writeFilterBankFile(file)->toString();

    FilterBankFile copy;
    ASSERT_EQ(read(copy, text), 0);
    EXPECT_EQ(copy.channels[0].filters[0].taps, taps);
    EXPECT_EQ(copy.channels[0].number, 7);
    EXPECT_EQ(copy.channels[0].filters[0].transitionBandwidthHz, 40);
    EXPECT_EQ(copy.channels[0].filters[1].phaseType, FilterPhaseType::MinimumPhase);
    EXPECT_EQ(writeFilterBankFile(copy)->toString(), text);
}

} // namespace
