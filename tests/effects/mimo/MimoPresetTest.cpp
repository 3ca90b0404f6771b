/*
 * Reads filter presets from XML and from protobuf messages, writes them back as messages, and
 * checks that bad input is refused with an exact text. In memory the coefficients are indexed by
 * output, then input, with one set per sample rate. The message instead holds a flat list of
 * paths, so the message tests convert one small preset both ways and then damage its message field
 * by field.
 */
#include "effects/mimo/MimoPreset.h"

#include <gmock/gmock.h>
#include <zdsp_mimo_filter.pb.h>

#include <cmath>
#include <functional>

namespace {

using Taps = std::vector<float>;
using testing::StrEq;
using testing::ThrowsMessage;
using zdsp::mimo_filter::preset_m;

auto throws(const char* text) {
    return ThrowsMessage<std::runtime_error>(StrEq(text));
}

// The text has to be well-formed XML, since the parsed element is dereferenced unchecked. Errors
// of the preset itself pass through to the caller.
MimoPreset read(const juce::String& text) {
    MimoPreset preset;
    preset.readFromXml(*juce::parseXML(text));
    return preset;
}

// `counts` replaces both attributes, so a caller that gives one count leaves the other out of the
// file.
juce::String fileWith(const juce::String& fir,
                      const juce::String& counts = "InChannelCount='1' OutChannelCount='1'") {
    return "<Zelvo><MetaData/><MIMO Compound='1' " + counts +
           "><OutChannel Number='1'><InChannel Number='1'><Coefficients Fs='48000'>" + fir +
           "</Coefficients></InChannel></OutChannel></MIMO></Zelvo>";
}

TEST(MimoFile, ReadsTheFirstCompoundMatrixRateByRate) {
    const MimoPreset preset = read(R"(
        <zelvo><MetaData><Author>Ann</Author><PresetName>Car</PresetName></MetaData>
          <MIMO InChannelCount="9"/>
          <mimo Compound="true" InChannelCount="2" OutChannelCount="3" SmoothLag_ms="1.5">
            <OutChannel Number="3" Name="Rear">
              <InChannel Number="2" Name="R">
                <Coefficients Fs="48000" MinPhase="1" Topology="Long"><FIR NbrOfTaps="1">2</FIR></Coefficients>
                <Coefficients Fs="44100"><FIR NbrOfTaps="1">3</FIR></Coefficients>
              </InChannel>
              <InChannel Number="3" Name="X"><Coefficients Fs="44100"><FIR NbrOfTaps="1">9</FIR></Coefficients></InChannel>
            </OutChannel>
            <OutChannel Number="1" Name="Front">
              <InChannel Number="1" Name="L"><Coefficients Fs="44100"><FIR NbrOfTaps="1">4</FIR></Coefficients></InChannel>
            </OutChannel>
            <OutChannel Number="-2147483648"/>
          </mimo>
        </zelvo>)");
    EXPECT_EQ(preset.author + "," + preset.presetName + "," + preset.projectName, "Ann,Car,");
    // The first MIMO element is passed over because it is not marked as compound, and the case of
    // the tag names does not matter.
    const MimoFilter& filter = *preset.getFilter();
    // Output names follow the order of the file, not the channel numbers, and the nameless third
    // output leaves an empty entry. The input names come from the first output element alone, so
    // "L" is not among them.
    EXPECT_EQ(filter.outputNames.joinIntoString(","), "Rear,Front,");
    EXPECT_EQ(filter.inputNames.joinIntoString(","), "R,X");
    EXPECT_EQ(filter.getSmoothingLag(), 1.5f);
    ASSERT_EQ(filter.filterSets.size(), 2u);
    EXPECT_EQ(filter.filterSets[0].topology + juce::String(filter.filterSets[0].minPhase), "Long1");
    // Every rate gets rows for all three outputs. Output 2 is not in the file and stays an empty
    // row; output 1 has taps at 44.1 kHz only, so at 48 kHz its two paths are empty. Input 3
    // exceeds the count of 2 and its tap 9 is dropped, as is the output whose number is the lowest
    // int.
    EXPECT_EQ(filter.findFilterSet(48000)->coefficients, (MimoFilterMatrix{{{}, {}}, {}, {{}, {2}}}));
    EXPECT_EQ(filter.findFilterSet(44100)->coefficients, (MimoFilterMatrix{{{4}, {}}, {}, {{}, {3}}}));
    EXPECT_EQ(filter.findFilterSet(96000), nullptr);

    EXPECT_EQ(read("<Zelvo><MetaData/><MIMO Compound='false'/></Zelvo>").getFilter(), nullptr);
}

TEST(MimoFile, ReadsTapsBitForBit) {
    // NbrOfTaps decides the length: missing taps become 0, surplus ones are cut, and a negative
    // count gives none. The two binary cases hold the same floats in opposite byte orders.
    const std::pair<const char*, Taps> cases[] = {
        {"<FIR NbrOfTaps='4'>[0.5  -0.1 ]</FIR>", {0.5f, -0.1f, 0, 0}},
        {"<FIR NbrOfTaps='1'>1 2</FIR>", {1}},
        {"<FIR NbrOfTaps='-1'>1</FIR>", {}},
        {"<FIR NbrOfTaps='3' isBinaryData='1'>AAAAP83MzL0AAEBA</FIR>", {0.5f, -0.1f, 3}},
        {"<FIR NbrOfTaps='3' isBinaryData='1' isBigEndian='1'>PwAAAL3MzM1AQAAA</FIR>", {0.5f, -0.1f, 3}},
    };
    for (const auto& [fir, taps] : cases)
        EXPECT_EQ(read(fileWith(fir)).getFilter()->filterSets.at(0).coefficients[0][0], taps) << fir;
}

TEST(MimoFile, RefusesMalformedFiles) {
    // Counts are checked before taps are stored: 65 channels or 2^24 + 1 taps are refused. Binary
    // data must match the tap count exactly, unlike text. 3e38 still fits a float but is refused
    // as well, like a value that is not finite.
    const std::pair<juce::String, const char*> cases[] = {
        {"<Other/>", "Zelvo xml tag missing!"},
        {"<Zelvo/>", "Meta data tag missing!"},
        {fileWith("", "InChannelCount='65'"), "Channel count out of range!"},
        {fileWith("", "OutChannelCount='-1'"), "Channel count out of range!"},
        {fileWith("<FIR NbrOfTaps='16777217'/>"), "Too many filter taps!"},
        {fileWith("<FIR NbrOfTaps='2' isBinaryData='1'>AAAAP83MzL0AAEBA</FIR>"),
         "Failed to parse base64 data"},
        {fileWith("<FIR NbrOfTaps='1' isBinaryData='1'>AADAfw==</FIR>"), "Filter taps are out of range!"},
        {fileWith("<FIR NbrOfTaps='2'>[0.5 3e38]</FIR>"), "Filter taps are out of range!"},
    };
    for (const auto& each : cases)
        EXPECT_THAT([&] { read(each.first); }, throws(each.second)) << each.first;
    EXPECT_THAT([] { MimoFilter().readFromXml(juce::XmlElement("FIR")); }, throws("MIMO tag missing!"));
}

MimoPreset twoIntoThree() {
    MimoPreset preset;
    MimoFilter& filter = preset.filter.emplace();
    filter.numInputs = 2;
    filter.numOutputs = 3;
    filter.smoothingLagMs = 10;
    // The second output has no paths at all, which both directions must cope with.
    filter.filterSets = {{.fs = 48000, .coefficients = {{{1}, {4, 5}}, {}, {{3}, {6}}}}};
    return preset;
}

preset_m messageOf(const MimoPreset& preset) {
    juce::MemoryOutputStream stream;
    preset.writeAsMessage(stream);
    preset_m message;
    EXPECT_TRUE(message.ParseFromArray(stream.getData(), static_cast<int>(stream.getDataSize())));
    return message;
}

void readBytes(MimoPreset& preset, const std::string& bytes) {
    // The stream reads `bytes` in place without a copy, which is fine as it ends with this call.
    juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
    preset.readFromMessage(stream);
}

TEST(MimoMessage, ListsOutputsFastestAndCutsTheNameBetweenCharacters) {
    MimoPreset preset = twoIntoThree();
    const juce::String letter = juce::String::charToString(0xe5);
    // Each letter takes two bytes in UTF-8, 40 in all. The 15 that come back are 30 bytes, with no
    // letter cut in half.
    preset.presetName = juce::String::repeatedString(letter, 20);
    const preset_m message = messageOf(preset);
    // The message counts the lag in frames: 10 ms * 48 = 480.
    EXPECT_EQ(message.mimo_filter(0).filter_latency(), 480);
    std::vector<Taps> listed;
    for (const auto& path : message.mimo_filter(0).filter_mat())
        listed.emplace_back(path.filter().begin(), path.filter().end());
    // The path of an output and input, counted from 0, is at input * 3 + output, so the three
    // outputs of input 1 come first.
    EXPECT_EQ(listed, (std::vector<Taps>{{1}, {}, {3}, {4, 5}, {}, {6}}));

    MimoPreset copy;
    copy.author = "cleared";
    readBytes(copy, message.SerializeAsString());
    // Reading replaces the old author too. Names of channels are not carried over, so the outputs
    // are simply numbered.
    EXPECT_EQ(copy.author + copy.presetName, juce::String::repeatedString(letter, 15));
    EXPECT_EQ(copy.filter->outputNames.joinIntoString(","), "1,2,3");
    EXPECT_EQ(copy.filter->getSmoothingLag(), 10);
    EXPECT_EQ(copy.filter->findFilterSet(48000)->coefficients,
              (MimoFilterMatrix{{{1}, {4, 5}}, {{}, {}}, {{3}, {6}}}));

    preset.filter->smoothingLagMs = -1;
    EXPECT_THAT([&] { messageOf(preset); }, throws("Smoothing lag information missing!"));
}

TEST(MimoMessage, AnUnsoundOneChangesNothing) {
    // Four outputs would need 8 paths where the message has 6, and 2^30 outputs times 2 inputs no
    // longer fit an int. The rest spoil the rate or add a tap that is not finite or too large.
    const std::function<void(preset_m&)> damages[] = {
        [](preset_m& message) { message.set_num_in(-1); },
        [](preset_m& message) { message.set_num_out(4); },
        [](preset_m& message) { message.set_num_out(1 << 30); },
        [](preset_m& message) { message.mutable_mimo_filter(0)->set_samplerate(0); },
        [](preset_m& message) { message.mutable_mimo_filter(0)->mutable_filter_mat(5)->add_filter(NAN); },
        [](preset_m& message) { message.mutable_mimo_filter(0)->mutable_filter_mat(0)->add_filter(3e38f); },
    };
    // The first blob cannot even be parsed as a message.
    std::vector<std::string> blobs{"\xff"};
    for (const auto& damage : damages) {
        preset_m message = messageOf(twoIntoThree());
        damage(message);
        blobs.push_back(message.SerializeAsString());
    }
    for (const std::string& blob : blobs) {
        MimoPreset preset = twoIntoThree();
        EXPECT_THAT([&] { readBytes(preset, blob); }, throws("Decoding failed"));
        // The target held a filter before; decoding must fail before any of it is replaced.
        EXPECT_EQ(preset.getFilter()->numOutputs, 3);
    }
}

} // namespace
