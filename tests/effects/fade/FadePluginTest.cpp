/*
 * Compares the gain of each frame with an exponential curve, a straight line in decibels, while
 * fades are started through the exported functions, the parameters and the processor. The input is
 * a block of ones, so the output is the gain itself. Each check renders the next block and so
 * moves the running fade on by kBlock frames, which makes the order of the checks matter.
 */
#include "effects/fade/FadePluginProcessor.h"

#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zelvo::test;

constexpr size_t kBlock = TestHost::kEngineBlock;

class FadePlugin : public testing::Test {
protected:
    FadePlugin() { host.prepare(); }

    /// The gain of each frame of the next block.
    Signal nextGains() { return host.render(Channels(2, Signal(kBlock, 1.0f)))[1]; }

    // Frame i should have from * (to / from)^(i / steps), held at `to` from frame `steps` on;
    // halfway from 1 to 1e-4 that is 0.01. The error is relative, so quiet frames count as much as
    // loud ones.
    void expectFade(double from, double to, double steps) {
        const Signal gains = nextGains();
        for (size_t i = 0; i < kBlock; ++i) {
            const double progress = std::min(static_cast<double>(i) / steps, 1.0);
            ASSERT_NEAR(gains[i] / (from * std::pow(to / from, progress)), 1.0, 2e-7) << i;
        }
    }

    TestHost host{{.types = {"FadePlugin"}}};
    FadePluginProcessor& fader = host.processor<FadePluginProcessor>();
};

TEST_F(FadePlugin, FadesInDecibelsAndRestsAtSilenceOrUnityEvenWhenBypassed) {
    Zelvo_setEnable(host.handle(), 0);
    EXPECT_EQ(Zelvo_FadePlugin_doFadeOut(host.handle(), 20), ZELVO_OK);
    expectFade(1, 1e-4, 960);
    fader.reset();
    EXPECT_EQ(nextGains(), Signal(kBlock, 0.0f));
    EXPECT_EQ(Zelvo_FadePlugin_doFadeIn(host.handle(), 10), ZELVO_OK);
    expectFade(1e-4, 1, 480);
    EXPECT_EQ(nextGains(), Signal(kBlock, 1.0f));
}

TEST_F(FadePlugin, EachFlipOfTheTriggerFadesOnFromTheGainReached) {
    setParam(fader, "fadeTime", 1250);
    setParam(fader, "triggerFade", 1);
    expectFade(1, 1e-4, 60000);
    setParam(fader, "fadeInOut", 1);
    setParam(fader, "triggerFade", 0);
    // The first fade has run for one block only. The way back starts at that gain and takes the
    // full 1250 ms, 60000 frames, not just the time already spent.
    expectFade(std::pow(1e-4, kBlock / 60000.0), 1, 60000);
}

TEST_F(FadePlugin, ATwoMinuteFadeKeepsItsRate) {
    fader.doFadeOut(1);
    nextGains();
    fader.doFadeIn(120000);
    // A factor rounded to single precision would be 3e-5 off by the end of this block.
    expectFade(1e-4, 1, 120 * 48000);
}

TEST_F(FadePlugin, IgnoresTimesWithoutASampleAndRequestsBeforePrepare) {
    fader.doFadeOut(100);
    // 0.01 ms is 0.48 of a frame at 48 kHz. None of these may disturb the fade-out, which still
    // takes its 4800 frames.
    for (const float milliseconds : {0.0f, 0.01f, -20.0f, NAN, INFINITY})
        fader.doFadeIn(milliseconds);
    expectFade(1, 1e-4, 4800);

    host = TestHost({.types = {"FadePlugin"}});
    // `fader` is bound to the processor of the first host, so the new one has to be fetched.
    host.processor<FadePluginProcessor>().doFadeOut(20);
    host.prepare();
    EXPECT_EQ(nextGains(), Signal(kBlock, 1.0f));
}

} // namespace
