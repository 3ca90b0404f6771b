/*
 * Measures the volume effect by playing ones through a host, so that the samples that come out are
 * the gains themselves. Each call of nextGains() moves the stream on by one engine block: a fade
 * takes the block after the change, and the next one holds the settled gain. Some tests first play
 * a block and drop the result, because a stream starts at its current volume without fading.
 */
#include "effects/volume/VolumeCtrlProcessor.h"

#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace zelvo::test;

constexpr size_t kBlock = TestHost::kEngineBlock;

TestHost volumeControl(const std::string& attributes) {
    TestHost host({.types = {"VolumeCtrl"}, .preset = "<VolumeCtrl " + attributes + "/>"});
    host.prepare();
    return host;
}

/// The gain of each frame of the next block.
Signal nextGains(TestHost& host) {
    return host.render(Channels(2, Signal(kBlock, 1.0f)))[1];
}

TEST(VolumeCtrl, EachFadeStyleReachesTheNewGainWithTheNextBlock) {
    // Indexed by fadeStyle: a jump, geometric, linear, and linear in the inverse of the gain.
    // Halfway from 1 to 0.25 they stand at 0.25, 0.5, 0.625 and 0.4.
    const std::function<double(double)> shapes[] = {
        [](double) { return 0.25; },
        [](double progress) { return std::pow(0.25, progress); },
        [](double progress) { return 1 - 0.75 * progress; },
        [](double progress) { return 1 / (1 + 3 * progress); },
    };
    for (int style = 0; style < 4; ++style) {
        TestHost host = volumeControl("fadeStyle='" + std::to_string(style) + "'");
        // Without this block the stream would start at 0.25 and show no fade.
        nextGains(host);
        Zelvo_setVolume(host.handle(), 0.25f);
        std::vector<double> expected;
        for (size_t i = 0; i < kBlock; ++i)
            expected.push_back(shapes[style](static_cast<double>(i) / kBlock));
        EXPECT_LT(maxError(nextGains(host), expected), 2e-7) << style;
        EXPECT_LT(maxError(nextGains(host), Signal(kBlock, 0.25f)), 2e-7) << style;
    }
}

/// A stream must not start louder than the volume the host has set: the first block plays at that volume,
/// and only a change made while the stream plays fades.
TEST(VolumeCtrl, AStreamStartsAtTheHostsVolume) {
    constexpr double kFirst = 0.01, kLater = 0.1;
    // Indexed by style - 1, so the two styles tested must be 1 and 2. Halfway from 0.01 to 0.1 the
    // fades stand at about 0.0316 and 0.055.
    const std::function<double(double)> laterFades[] = {
        [](double progress) { return kFirst * std::pow(kLater / kFirst, progress); },
        [](double progress) { return kFirst + (kLater - kFirst) * progress; },
    };
    const auto expectGains = [](const Signal& gains, const std::function<double(double)>& shape) {
        std::vector<double> expected;
        for (size_t i = 0; i < kBlock; ++i)
            expected.push_back(shape(static_cast<double>(i) / kBlock));
        return maxError(gains, expected);
    };
    const auto steady = [](double gain) { return [gain](double) { return gain; }; };

    for (const int style : {VolumeCtrlProcessor::kGeometric, VolumeCtrlProcessor::kLinear})
        for (const bool beforePrepare : {true, false}) {
            SCOPED_TRACE(testing::Message() << "style " << style << (beforePrepare ? ", before" : ", after"));
            TestHost host({.types = {"VolumeCtrl"},
                           .preset = "<VolumeCtrl fadeStyle='" + std::to_string(style) + "'/>"});
            if (beforePrepare)
                Zelvo_setVolume(host.handle(), kFirst);
            host.prepare();
            if (!beforePrepare)
                Zelvo_setVolume(host.handle(), kFirst);
            // The bounds leave room for rounding the volume to float: 0.01f is off by about 2e-10
            // and 0.1f by about 1.5e-9.
            EXPECT_LT(expectGains(nextGains(host), steady(kFirst)), 1e-9);

            Zelvo_setVolume(host.handle(), kLater);
            EXPECT_LT(expectGains(nextGains(host), laterFades[style - 1]), 1e-8);
            EXPECT_LT(expectGains(nextGains(host), steady(kLater)), 1e-8);

            // A seek or a new preparation starts the stream again.
            Zelvo_setVolume(host.handle(), kFirst);
            Zelvo_reset(host.handle());
            EXPECT_LT(expectGains(nextGains(host), steady(kFirst)), 1e-9);
            Zelvo_setVolume(host.handle(), kLater);
            host.prepare(44100);
            EXPECT_LT(expectGains(nextGains(host), steady(kLater)), 1e-8);
        }
}

TEST(VolumeCtrl, GainFollowsTheVolumeBetweenMinusSeventyAndZeroDecibels) {
    for (const bool invert : {false, true}) {
        TestHost host = volumeControl(invert ? "fadeStyle='0' invertVolume='1'" : "fadeStyle='0'");
        Zelvo_setEnable(host.handle(), 0);
        // The level is 20 * log10(volume), held to the range: 0.0002 would be about -74 dB and
        // becomes -70, 2.0 would be about +6 and becomes 0. Inverted, the same level is a boost,
        // so 0.1 gives a gain of 10. All this holds while the host has the effects disabled.
        for (const auto& [volume, levelDb] : {std::pair{0.1f, -20}, {0.0f, -70}, {2.0f, 0}, {0.0002f, -70}}) {
            Zelvo_setVolume(host.handle(), volume);
            EXPECT_NEAR(toDb(nextGains(host)[0]), invert ? -levelDb : levelDb, 1e-4) << volume;
        }
    }
}

TEST(VolumeCtrl, APresetDoesNotSetTheGain) {
    TestHost host = volumeControl("gainMultiplier='0.5'");
    EXPECT_EQ(nextGains(host), Signal(kBlock, 1.0f));
}

TEST(VolumeCtrl, FadesLinearlyToAndFromAMultiplierOfZero) {
    // Style 3 otherwise fades linearly in the inverse of the gain, but zero has no finite inverse.
    // The midpoint of exactly 0.5 in both directions shows the straight line.
    TestHost host = volumeControl("invertVolume='1' fadeStyle='3'");
    nextGains(host);
    for (const float multiplier : {0.0f, 1.0f}) {
        host.processor().setParameter(VolumeCtrlProcessor::kGainMultiplier, multiplier);
        EXPECT_EQ(nextGains(host)[kBlock / 2], 0.5f);
        EXPECT_EQ(nextGains(host), Signal(kBlock, multiplier));
    }
}

TEST(VolumeCtrl, WhileDisabledItKeepsItsFadeForLater) {
    TestHost host = volumeControl("fadeStyle='2'");
    host.processor().setEnabled(false);
    Zelvo_setVolume(host.handle(), 0.5f);
    EXPECT_EQ(nextGains(host), Signal(kBlock, 1.0f));
    host.processor().setEnabled(true);
    // The fade did not move during the disabled block: it starts here from 1 and is halfway to
    // 0.5, at 0.75, in the middle of the block.
    EXPECT_FLOAT_EQ(nextGains(host)[kBlock / 2], 0.75f);
}

} // namespace
