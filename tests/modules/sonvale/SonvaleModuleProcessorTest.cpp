#include "modules/sonvale/SonvaleModuleProcessor.h"

#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/support/FilterBlobs.h"
#include "tests/support/Parameters.h"

#include <gtest/gtest.h>

namespace zelvo::test {
namespace {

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
    processor.setPlayConfigDetails(2, 2, 48000, 1024);
    processor.prepareToPlay(48000, 1024);
    const auto gainAt = [&](int frame) {
        auto buffer = ones(2, 1024);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        return buffer.getSample(1, frame);
    };

    loadSettings(processor, "selectedFilter='1'");
    EXPECT_EQ(processor.getLatencySamples(), 40);
    EXPECT_EQ(gainAt(0), 3.0f);
    loadSettings(processor, "selectedFilter='2'");
    EXPECT_EQ(gainAt(1023), 1.0f);
    loadSettings(processor, "isEnabled='0' bypassGain='0.5'");
    EXPECT_NEAR(gainAt(1023), 0.5f, 1e-6);

    ResourceMap resources;
    processor.getDefaultResources(resources);
    for (const char* name :
         {"defaults/2", "defaults/3", "defaults/4", "sonvale-filters/A", "sonvale-filters/B"})
        EXPECT_TRUE(resources.contains(name)) << name;

    EXPECT_TRUE(processor.removeFilter(0));
    EXPECT_EQ(processor.indexOfFilter("B"), 0);
    EXPECT_TRUE(processor.getFilterName(1).isEmpty());
}

TEST(SonvaleModuleProcessor, RendersWholeSlicesOfTwoChannelsOffline) {
    for (const int channels : {1, 3}) {
        auto buffer = ones(channels, 1000);
        sonvale_dspProcessor::renderOffline(buffer, gainSet(2), 48000);
        for (int channel = 0; channel < channels; ++channel) {
            EXPECT_EQ(buffer.getSample(channel, 767), channel < 2 ? 2.0f : 1.0f);
            EXPECT_EQ(buffer.getSample(channel, 768), 1.0f);
        }
    }
}

} // namespace
} // namespace zelvo::test
