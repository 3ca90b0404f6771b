/*
 * Tests a processor that picks one of several stored filters by its number. Filters are built as
 * bytes with a known gain, so a constant input of 1 shows directly which one plays. The tests
 * cover the filter list and its export, the refusal of filters that could give infinite or NaN
 * output, and a static offline render that needs no processor.
 */
#include "modules/sonvale/SonvaleModuleProcessor.h"

#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/support/FilterBlobs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo::test {
namespace {

// One channel set whose only coefficient is the gain, so it scales the signal without any memory
// of earlier samples.
std::string gainSet(float gain, int latency = 0) {
    return wire::sonvaleChannel(wire::sonvaleFilter({gain}, latency));
}

juce::AudioBuffer<float> ones(int channels, int length) {
    juce::AudioBuffer<float> buffer(channels, length);
    for (int channel = 0; channel < channels; ++channel)
        std::fill_n(buffer.getWritePointer(channel), length, 1.0f);
    return buffer;
}

TEST(SonvaleModuleProcessor, PlaysAndExportsTheFiltersOfItsFolder) {
    ZelvoPluginProcessorMemoryAssets assets;
    sonvale_dspProcessor processor(&assets, true);
    for (const auto& [name, set] : {std::pair{"A", gainSet(2)}, {"B", gainSet(3, 40)}})
        ASSERT_TRUE(processor.storeFilter(name, set.data(), set.size()));
    // The channel layout and rate have to be in place before prepareToPlay.
    processor.setPlayConfigDetails(2, 2, 48000, 1024);
    processor.prepareToPlay(48000, 1024);
    // Each call renders one block and so moves the processor on. Frame 0 shows what holds at once,
    // frame 1023 what holds at the block's end.
    const auto gainAt = [&](int frame) {
        auto buffer = ones(2, 1024);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        return buffer.getSample(1, frame);
    };

    loadSettings(processor, "selectedFilter='1'");
    EXPECT_EQ(processor.getLatencySamples(), 40);
    // Number 1 is B, with a gain of 3 and a latency of 40. It plays from the first frame, without
    // a fade.
    EXPECT_EQ(gainAt(0), 3.0f);
    loadSettings(processor, "selectedFilter='2'");
    // There is no filter 2, so the signal passes unchanged instead of keeping B.
    EXPECT_EQ(gainAt(1023), 1.0f);
    loadSettings(processor, "isEnabled='0' bypassGain='0.5'");
    EXPECT_NEAR(gainAt(1023), 0.5f, 1e-6);

    ResourceMap resources;
    processor.getDefaultResources(resources);
    for (const char* name :
         {"defaults/2", "defaults/3", "defaults/4", "sonvale-filters/A", "sonvale-filters/B"})
        EXPECT_TRUE(resources.contains(name)) << name;

    EXPECT_TRUE(processor.removeFilter(0));
    // Removing a filter moves the later ones up, so a number held from before may now mean another
    // filter. A number past the end gives an empty name.
    EXPECT_EQ(processor.indexOfFilter("B"), 0);
    EXPECT_TRUE(processor.getFilterName(1).isEmpty());
}

TEST(SonvaleModuleProcessor, RefusesAFilterThatCouldNotStayFiniteAndSaysWhich) {
    // (b0 + b1 z^-1) / (1 - m1 z^-1 - m2 z^-2); m1 = 1.5 puts a pole at 1.5.
    const std::string unstable = wire::nested(6, wire::real(1, 1) + wire::real(3, 1.5f));
    // The first set holds a NaN outright. The second has only finite numbers, but its recursion
    // grows by 1.5 a step, so a check of the coefficients alone would let it pass.
    const std::string sets[] = {wire::sonvaleChannel(wire::sonvaleFilter({1, NAN})),
                                wire::sonvaleChannel(wire::sonvaleFilter({1}, 0, 48000, unstable))};
    constexpr size_t kLength = 8 * TestHost::kEngineBlock;
    for (const std::string& set : sets) {
        const LogCapture log;
        TestHost host({.types = {"sonvale_dsp"},
                       .preset = "<sonvale_dsp isEnabled='1' selectedFilter='1'/>",
                       .assets = {{"sonvale_dsp/a", gainSet(2)}, {"sonvale_dsp/b", set}},
                       .otherPresets = {{"Good", "<sonvale_dsp selectedFilter='0'/>"}}});
        host.prepare();
        EXPECT_TRUE(log.contains(kLogError, "sonvale_dsp cannot use the filter 'sonvale_dsp/b'"));
        const Channels input{noise(kLength, 1, 1), noise(kLength, 1, 2)};
        EXPECT_TRUE(allFinite(host.render(input)[0]));
        // Rendering again after a reset shows that the reset does not bring the refused filter
        // into use.
        EXPECT_EQ(Zelvo_reset(host.handle()), ZELVO_OK);
        EXPECT_TRUE(allFinite(host.render(input)[0]));

        host.loadPreset("Good");
        const Channels ones(2, Signal(kLength, 1.0f));
        EXPECT_EQ(host.render(ones)[0].back(), 2.0f);
        host.loadPreset("Main");
        // The main preset asks for the refused filter again, and the good one, with its gain of 2,
        // goes on playing.
        EXPECT_EQ(host.render(ones)[0].back(), 2.0f);
    }
}

TEST(SonvaleModuleProcessor, RendersWholeSlicesOfTwoChannelsOffline) {
    for (const int channels : {1, 3}) {
        auto buffer = ones(channels, 1000);
        sonvale_dspProcessor::renderOffline(buffer, gainSet(2), 48000);
        for (int channel = 0; channel < channels; ++channel) {
            // Of the 1000 frames the first 768 are processed and the last 232 stay at 1, as they
            // do not fill a slice. A single channel works too, and a third is left alone.
            EXPECT_EQ(buffer.getSample(channel, 767), channel < 2 ? 2.0f : 1.0f);
            EXPECT_EQ(buffer.getSample(channel, 768), 1.0f);
        }
    }
}

} // namespace
} // namespace zelvo::test
