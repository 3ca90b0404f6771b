/*
 * Measures dynamics stages by feeding them constants, steps and noise and reading gain and delay
 * from the output. The first tests use a stage alone; the `ChainBufferTest` ones join two stages
 * through a `ChainBuffer`. There the stages work on a copy of the audio, and the buffer afterwards
 * applies their combined gain to the delayed original. The stages must therefore run in order, and
 * before the buffer, in every block.
 */
#include "effects/brontavox/stages/DynamicsProcessor.h"

#include "tests/effects/brontavox/stages/StageTesting.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

constexpr const char* kInstantLimiter = "bypass='0' operatingMode='2' attack='0' release='0' holdTimeMs='0' ";

juce::String firstBand(const juce::String& settings) {
    return "<md><d " + settings + "/></md>";
}

// Hears the latency that a stage announces. The start value of -1 is no possible latency, so a
// test can tell silence from an announced 0.
class StageTest : public testing::Test, protected DelayChangeListener {
protected:
    void delayChanged(ZelvoPluginProcessor*, int latencySamples) override { heardLatency = latencySamples; }

    LogCapture log;
    int heardLatency = -1;
};

using DynamicsProcessorTest = StageTest;

TEST_F(DynamicsProcessorTest, TheDriveFollowsTheVolume) {
    DynamicsProcessor stage(nullptr, true, 1, 32, false, false);
    loadSettings(stage, "minDriveLeveldB='-40' maxDriveLeveldB='-10' minDrive='0.2' maxDrive='0.8'",
                 firstBand("bypass='0' operatingMode='3' threshold='-70' attack='0' makeup='10'"));
    prepareStage(stage, 1);
    // Between -40 and -10 dB the drive rises in a straight line and outside it stays at its
    // limits. At -20 dB it is 0.2 + 20/30 * 0.6 = 0.6. It scales the makeup of 10 dB, so an input
    // at 0 dB comes out at 6 dB.
    for (const auto& [volumeDb, drive] : {std::pair{0.0f, 0.8}, {-20.0f, 0.6}, {-50.0f, 0.2}}) {
        stage.setVolumeLevel(volumeDb);
        EXPECT_NEAR(toDb(runStage(stage, {Signal(kStageBlock, 1.0f)})[0].back()), 10.0 * drive, 1e-3);
    }
}

TEST_F(DynamicsProcessorTest, ReportsItsLatencyWhileActive) {
    DynamicsProcessor stage(nullptr, true, 2, 32, false, false);
    stage.delayChangeListener = this;
    prepareStage(stage, 4);
    EXPECT_EQ(heardLatency, 80);
    const Channels input{noise(kStageBlock, 1, 1), noise(kStageBlock, 1, 2), noise(kStageBlock, 1, 3),
                         noise(kStageBlock, 1, 4)};
    EXPECT_EQ(runStage(stage, input)[3], delayed(input[3], 80));
    // A block with fewer channels than the stage was prepared for passes unchanged and undelayed.
    EXPECT_EQ(runStage(stage, {input[0]})[0], input[0]);

    loadSettings(stage, "sideChainBlockSize='8'", firstBand("lookAheadTimeMs='2'"));
    // 2 ms at 48 kHz are 96 samples, and one side-chain block comes on top. The size of 8 in the
    // loaded settings does not replace the 32 from the constructor, whereas setting the parameter
    // below does.
    EXPECT_EQ(heardLatency, 96 + 32);
    stage.setVolumeLevel(-60.0f);
    EXPECT_EQ(heardLatency, 0);
    stage.setVolumeLevel(0.0f);
    setParam(stage, "sideChainBlockSize", 8);
    EXPECT_EQ(heardLatency, 96 + 8);

    loadSettings(stage, "localEnabled='0'");
    EXPECT_EQ(stage.getLatencySamples(), 0);
    EXPECT_EQ(runStage(stage, input), input);
}

TEST_F(DynamicsProcessorTest, AChainedLookaheadIsRoundedToTicks) {
    const struct {
        double rate;
        const char* settings;
        int latency;
        float storedMs;
    } cases[] = {{48000, "lookAheadTimeMs='1'", 64, 4.0f / 3.0f},
                 {48000, "lookAheadTimeMs='2'", 64, 4.0f / 3.0f},
                 {48000, "lookAheadTimeMs='1' enableSidechBlockSizeDelayCompensation='0'", 0, 0.0f},
                 {44100, "lookAheadTimeMs='19.7'", 896, 20.0f}};
    // The lookahead becomes whole ticks of 64 samples, and the stored time follows. At 48 kHz, 1
    // ms is 48 samples and goes up to 64, or 4/3 ms, while 2 ms is 96 and goes down to 64. At 44.1
    // kHz, 19.7 ms is about 869 samples and goes up to 896; that would be 20.3 ms, but the stored
    // time stops at 20.
    for (const auto& c : cases) {
        DynamicsProcessor stage(nullptr, true, 1, 64, true, true);
        loadSettings(stage, "", firstBand(c.settings));
        prepareStage(stage, 1, c.rate);
        EXPECT_EQ(stage.getLatencySamples(), c.latency) << c.settings;
        EXPECT_FLOAT_EQ(stage.getDynamics().getBand(0).getSettings().lookAheadTimeMs, c.storedMs);
    }
}

/// Two chained stages over one band of two channels.
struct Chain {
    Chain(const juce::String& firstSettings, const juce::String& secondSettings, int tick = 64)
        : first(nullptr, true, 1, tick, true, true), second(nullptr, true, 1, tick, true, false) {
        // Each stage gets its buffer before any settings, so that the settings are already applied
        // as those of a chained stage. The order of adding is the order in which `run` calls the
        // stages.
        for (DynamicsProcessor* stage : {&first, &second}) {
            buffer.addStage(stage);
            stage->chainBuffer = &buffer;
        }
        loadSettings(first, "", firstBand(firstSettings));
        loadSettings(second, "", firstBand(secondSettings));
        buffer.prepare(48000.0, kStageBlock, 1, 2);
        prepareStage(first, 2);
        prepareStage(second, 2);
    }

    Channels run(const Channels& input) {
        juce::AudioBuffer<float> levels(2, kStageBlock);
        juce::MidiBuffer midi;
        return runBlocks(input, [&](juce::AudioBuffer<float>& block) {
            const AllocationCounter allocations;
            // The copy reuses the memory allocated above, which keeps it out of the allocation
            // count. This holds as long as the input has no more than two channels.
            levels.makeCopyOf(block, true);
            first.processBlock(levels, midi);
            second.processBlock(levels, midi);
            buffer.process(block);
            EXPECT_EQ(allocations.count(), 0);
        });
    }

    /// For a constant 0.25, where the fast logarithm is exact.
    double settledGainDb() {
        // The last sample read is number 2047, beyond the longest latency used here, 1984, so it
        // is no leftover of the initial silence.
        const Signal input(2 * kStageBlock, 0.25f);
        return toDb(run({input, input})[1].back() / 0.25);
    }

    // Declared before the stages, so that it outlives them: they hold pointers to it. For the same
    // reason a chain must stay where it was built.
    ChainBuffer buffer;
    DynamicsProcessor first, second;
};

using ChainBufferTest = StageTest;

TEST_F(ChainBufferTest, DelaysTheAudioByExactlyItsLatency) {
    Chain chain("lookAheadTimeMs='20'", "lookAheadTimeMs='20'");
    // 20 ms are 960 samples in each stage, and the buffer adds one tick of 64 for the chain as a
    // whole.
    EXPECT_EQ(chain.buffer.getLatency(), 960 + 960 + 64);
    const Channels input{noise(3 * kStageBlock, 1, 1), noise(3 * kStageBlock, 1, 2)};
    EXPECT_EQ(chain.run(input)[1], delayed(input[1], 1984));

    loadSettings(chain.second, "", firstBand("lookAheadTimeMs='0' gainFilterEnable='1'"));
    // The gain filter adds 159 samples of its own, and a constant then settles at 0.987 instead of
    // 1.
    EXPECT_EQ(chain.buffer.getLatency(), 960 + 64 + 159);
    EXPECT_NEAR(fromDb(chain.settledGainDb()), 0.987, 5e-4);
    chain.buffer.reset();
    EXPECT_EQ(peak(chain.run({Signal(kStageBlock), Signal(kStageBlock)})[0]), 0.0);
}

TEST_F(ChainBufferTest, TheGainsOfTheStagesThatRunAddInDecibels) {
    const double levelDb = toDb(0.25);
    Chain chain(kInstantLimiter + juce::String("threshold='-20' makeup='3'"),
                kInstantLimiter + juce::String("threshold='-30' maximumGainChangedB='20' makeup='1'"));
    // The input lies at -12.04 dB. The first stage brings it to -20 and adds 3, a gain of -4.96
    // dB. The second sees -17 dB and contributes -30 + 17 + 1 = -12 dB, so together they give
    // -16.96 dB.
    const double firstDb = -20.0 - levelDb + 3.0;
    EXPECT_NEAR(chain.settledGainDb(), firstDb + (-30.0 - (levelDb + firstDb) + 1.0), 0.01);

    chain.second.setEnabled(false);
    EXPECT_NEAR(chain.settledGainDb(), firstDb, 0.01);
    chain.second.setEnabled(true);

    // On its own, the second stage must measure the audio instead of taking it for levels.
    const double secondAloneDb = -30.0 - levelDb + 1.0;
    // A stage can drop out through the bypass of its dynamics or by being disabled, and the second
    // has to notice either.
    setParam(chain.first.getDynamics(), "bypass", 1);
    EXPECT_NEAR(chain.settledGainDb(), secondAloneDb, 0.01);
    setParam(chain.first.getDynamics(), "bypass", 0);
    chain.first.setEnabled(false);
    EXPECT_NEAR(chain.settledGainDb(), secondAloneDb, 0.01);
}

TEST_F(ChainBufferTest, AGainStepIsARampOverOneTickAheadOfItsCause) {
    // 12 samples of lookahead in the first stage, 24 in the second, and a tick.
    Chain chain(kInstantLimiter + juce::String("threshold='-6.0206' lookAheadTimeMs='0.25'"),
                "lookAheadTimeMs='0.5'", 4);
    ASSERT_EQ(chain.buffer.getLatency(), 40);
    Signal step(kStageBlock, 0.25f);
    std::fill(step.begin() + 400, step.end(), 1.0f);
    // Channel 0 causes the gain change, and the constant channel 1 makes it visible. The step
    // leaves the buffer at 400 + 40 = 440, but the ramp already starts at 424, which is the first
    // stage's 12 samples and one tick of 4 earlier. It falls by 0.125 per sample to the threshold
    // of 0.5 at 427.
    const Signal output = chain.run({step, Signal(kStageBlock, 0.25f)})[1];
    const double gains[] = {1.0, 0.875, 0.75, 0.625, 0.5, 0.5};
    for (size_t i = 0; i < std::size(gains); ++i)
        EXPECT_NEAR(output[400 + 24 - 1 + i] / 0.25, gains[i], 1e-5) << i;
}

} // namespace
