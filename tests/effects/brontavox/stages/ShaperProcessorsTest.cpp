/*
 * Feeds a constant -1 to stages that hold several shapers or clippers and reads from each
 * channel's last sample which of them handled it. Each unit has its own gain or limit, so the
 * values identify the units, and a -1 marks a channel left alone.
 */
#include "effects/brontavox/stages/SoftClipperProcessor.h"
#include "effects/brontavox/stages/WaveShaperProcessor.h"

#include "tests/effects/brontavox/stages/StageTesting.h"

#include <gmock/gmock.h>

namespace {

using namespace zelvo::test;
using testing::FloatNear;
using testing::Pointwise;

/// What becomes of a constant -1 on each channel.
Signal outputsOf(ZelvoPluginProcessor& stage, size_t numChannels) {
    Signal outputs;
    for (const Signal& channel : runStage(stage, Channels(numChannels, Signal(kStageBlock, -1.0f))))
        outputs.push_back(channel.back());
    return outputs;
}

// Besides the tolerance, `Pointwise` demands equal lengths, so a missing channel fails too.
auto near(const Signal& expected) {
    return Pointwise(FloatNear(1e-3f), expected);
}

TEST(WaveShaperProcessor, SharesTheChannelsAmongItsShapersWhileActive) {
    WaveShaperProcessor stage(nullptr, true, 2);
    loadSettings(stage, "", "<ws bypass='0' cliptype='7'/><ws:2 bypass='0' cliptype='7' gaindB='6.0206'/>");
    prepareStage(stage, 5);
    // Five channels among two shapers make two each, and the fifth is left over. The second
    // shaper's 6.0206 dB doubles its output.
    EXPECT_THAT(outputsOf(stage, 5), near({1, 1, 2, 2, -1}));
    EXPECT_THAT(outputsOf(stage, 1), near({1}));
    loadSettings(stage, "isEnabled='0'");
    EXPECT_THAT(outputsOf(stage, 2), near({-1, -1}));
}

TEST(SoftClipperProcessor, SharesTheChannelsAndHeedsOnlyItsBypass) {
    const juce::String clippers = "<sc bypass='0' cliptype='2' hardlimitdB='-6.0206'/>"
                                  "<sc:2 bypass='0' cliptype='2' hardlimitdB='-20'/>";
    SoftClipperProcessor split(nullptr, true, false, 2), single(nullptr, true, true, 2);
    for (SoftClipperProcessor* stage : {&split, &single}) {
        loadSettings(*stage, "", clippers);
        prepareStage(*stage, 3);
        stage->setEnabled(false);
    }
    // The limits of -6.0206 and -20 dB are 0.5 and 0.1. Both stages are disabled and clip all the
    // same. In single mode the first clipper takes all channels.
    EXPECT_THAT(outputsOf(split, 3), near({-0.5f, -0.1f, -1}));
    EXPECT_THAT(outputsOf(single, 3), near({-0.5f, -0.5f, -0.5f}));
    loadSettings(single, "bypass='1'");
    EXPECT_THAT(outputsOf(single, 3), near({-1, -1, -1}));
}

} // namespace
