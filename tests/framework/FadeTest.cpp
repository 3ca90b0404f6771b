/*
 * Feeds a constant 1 through an effect that triples it, so the output shows directly how far a
 * fade has come: 1 is bypassed, 3 fully processed. The fixture switches the effect on or off,
 * collects the output and checks that no step between samples is too large, even across calls. The
 * tests then pin single samples of the fades, the settling time before a fade-in, reversals
 * halfway and the latency. The last test drives the fade ramp by itself, without a plugin.
 */
#include "framework/FadeablePlugin.h"

#include "tests/support/AllocationCounter.h"

#include <gmock/gmock.h>

namespace zelvo::test {
namespace {

using testing::Each;

constexpr int kBlock = 1024;
// In samples, 50 ms at 48000 Hz; a float, so that the division for the step limit is not an
// integer one.
constexpr float kFadeLength = 2400;
constexpr float kBypassed = 1.0f;
constexpr float kProcessed = 3.0f;

struct Tripler : FadeablePlugin {
    Tripler() : FadeablePlugin(nullptr, "Tripler", 0, 0) {}

    void declareParams() override {}
    void releaseResources() override {}
    // Covers the plugin's two channels, not the buffer's three, which lets play check that the
    // extra one passes unchanged.
    void processActive(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override {
        for (int channel = 0; channel < getTotalNumInputChannels(); ++channel)
            buffer.applyGain(channel, 0, buffer.getNumSamples(), kProcessed);
    }
    // The latency exists only while active, so reading it shows whether a change of state has
    // reached this method.
    void updateLatency() override { setLatencySamples(isActive() ? 7 : 0); }
};

class Fade : public testing::Test {
protected:
    /// Switched off before the first prepare, as a host may do.
    Fade() {
        plugin.setEnabled(false);
        plugin.setPlayConfigDetails(2, 2, 48000, kBlock);
        plugin.prepareToPlay(48000, kBlock);
    }

    /// Feeds a constant, and checks every step of the output against the sample before.
    std::vector<float> play(bool enabled, int numBlocks) {
        plugin.setEnabled(enabled);
        std::vector<float> output;
        for (int block = 0; block < numBlocks; ++block) {
            for (int channel = 0; channel < buffer_.getNumChannels(); ++channel)
                std::fill_n(buffer_.getWritePointer(channel), kBlock, kBypassed);
            // Counts only around processBlock, as collecting the output allocates.
            const AllocationCounter allocations;
            plugin.processBlock(buffer_, midi_);
            EXPECT_EQ(allocations.count(), 0);
            EXPECT_EQ(buffer_.findMinMax(2, 0, kBlock), juce::Range(kBypassed, kBypassed));
            output.insert(output.end(), buffer_.getReadPointer(1), buffer_.getReadPointer(1) + kBlock);
        }
        float largestStep = 0.0f;
        // The sample before is kept in the fixture, so a jump between two calls is caught too. An
        // even fade moves by 2 / 2400 per sample, and the limit is twice that.
        for (const float sample : output)
            largestStep = std::max(largestStep, std::abs(sample - std::exchange(previous_, sample)));
        EXPECT_LE(largestStep, 2 / kFadeLength * (kProcessed - kBypassed));
        return output;
    }

    Tripler plugin;

private:
    juce::AudioBuffer<float> buffer_{3, kBlock}; ///< Wider than the effect, as after a downmix.
    juce::MidiBuffer midi_;
    float previous_ = kBypassed;
};

TEST_F(Fade, SettlesForTwoBlocksBeforeFadingInAndFadesOutAtOnce) {
    EXPECT_THAT(play(false, 1), Each(kBypassed));
    EXPECT_THAT(play(true, 2), Each(kBypassed));
    EXPECT_EQ(plugin.getLatencySamples(), 7);
    // The fade starts with the first sample of this call, so sample 1200 of 2400 is halfway: 1 + 2
    // × 0.5 = 2. Three blocks are 3072 samples, enough to finish.
    EXPECT_NEAR(play(true, 3)[1200], 2.0f, 1e-5);
    EXPECT_FALSE(plugin.isActiveStateChanged());
    EXPECT_THAT(play(true, 1), Each(kProcessed));

    // No settling on the way out: sample 600 is a quarter of the way, 3 - 0.5 = 2.5.
    EXPECT_NEAR(play(false, 3)[600], 2.5f, 1e-5);
    EXPECT_THAT(play(false, 1), Each(kBypassed));
    EXPECT_EQ(plugin.getLatencySamples(), 0);
}

TEST_F(Fade, AReversalGoesOnFromTheGainReached) {
    // After two blocks of settling, 2048 of the 2400 fade samples have run. Going back 848 leaves
    // 1200, the middle. The full block leaves 1024, and 176 forward reaches 1200 again, with no
    // new settling.
    play(true, 4);
    EXPECT_NEAR(play(false, 1)[848], 2.0f, 1e-5);
    EXPECT_NEAR(play(true, 2)[176], 2.0f, 1e-5);
    EXPECT_THAT(play(true, 1), Each(kProcessed));
}

TEST_F(Fade, SwitchingOffWhileSettlingStaysBypassed) {
    // Two blocks on is the edge: settling is over, but no sample of the fade has been played. Zero
    // blocks still switches the effect on and off.
    for (const int blocksOn : {0, 1, 2}) {
        play(true, blocksOn);
        EXPECT_THAT(play(false, 2), Each(kBypassed)) << blocksOn;
    }
}

TEST(FadeRecord, ARequestTurnsTheEndOfAFadeOutIntoAFadeIn) {
    FadeRecord fade(200.0f);
    fade.setSampleRate(44100);
    // 200 ms at 44100 Hz is 8820 samples, so the blocks of 4410 below each cover half a fade.
    EXPECT_EQ(fade.getLength(), 8820);
    fade.fadeOutAndIn();

    juce::AudioBuffer<float> block(1, 4410);
    // The fade-out takes two blocks, then one passes at zero before the fade-in starts from zero
    // itself, hence two rows of 0.0. The last block is back at full gain and reports that nothing
    // is left to do.
    for (const auto& [firstGain, goesOn] :
         {std::pair{1.0f, true}, {0.5f, true}, {0.0f, true}, {0.0f, true}, {0.5f, true}, {1.0f, false}}) {
        // Refilled with ones each time, so the first sample read back is the gain itself.
        std::fill_n(block.getWritePointer(0), block.getNumSamples(), 1.0f);
        EXPECT_EQ(fade.applyFadeRamp(block), goesOn);
        EXPECT_EQ(block.getSample(0, 0), firstGain);
    }
}

} // namespace
} // namespace zelvo::test
