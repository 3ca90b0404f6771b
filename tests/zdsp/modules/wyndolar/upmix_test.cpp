/*
 * Checks the upmix of two channels to five: sides at 0 and 1, the center at 2 and bass at 3 and 4.
 * Tones with a known relation between left and right show how sound is split into direct, center
 * and ambience parts, and how bass is routed by mode. Settings and sound carry over from one run
 * to the next within a test.
 */
#include "zdsp/modules/wyndolar/upmix.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace zelvo::test;

class Upmix : public testing::Test {
protected:
    Upmix() {
        std::int8_t* running = memory.data();
        zdsp_upmix_init(&upmix, &config, &running);
        zdsp_upmix_set_cutoff(upmix, 750);
        zdsp_upmix_prepare(upmix, 48000, 256);
    }
    ~Upmix() override { zdsp_upmix_close(upmix); }

    Channels run(Channels input) {
        Channels output(5, Signal(input[0].size()));
        zdsp_upmix_process(upmix, pointers(input).data(), pointers(output).data(),
                           static_cast<int>(input[0].size()));
        return output;
    }

    // At 48000 Hz, 2048 samples hold 256 cycles of 6000 Hz, 32 of 750 Hz and 8 of 187.5 Hz. Whole
    // cycles keep the reading exact, and taking the tail skips the delay and the sound of the run
    // before.
    static double level(const Signal& signal, double hz = 6000) {
        return amplitudeAt(tail(signal, 2048), hz, 48000);
    }

    // Must be declared before `memory`, whose initialiser reads it.
    const zdsp_upmix_config config{2, 5, 1024, 1};
    std::vector<std::int8_t> memory = std::vector<std::int8_t>(zdsp_upmix_get_memory_size(&config));
    zdsp_upmix* upmix = nullptr;
};

TEST_F(Upmix, EachSidePlusTheCenterIsItsInput) {
    const Channels input{noise(4096, 1, 1), noise(4096, 1, 2)};
    Channels output = run(input);
    // Without this, a center that is always silent would pass the sums below.
    EXPECT_GT(rms(output[2]), 0.05);
    for (int side = 0; side < 2; ++side) {
        std::ranges::transform(output[side], output[2], output[side].begin(), std::plus());
        EXPECT_LT(maxError(output[side], delayed(input[side], 768)), 1e-5);
    }
}

TEST_F(Upmix, TonesLandInTheirParts) {
    zdsp_upmix_set_gain(upmix, ZDSP_UPMIX_DIRECT_PART, 2);
    zdsp_upmix_set_gain(upmix, ZDSP_UPMIX_CENTER_PART, 3);
    zdsp_upmix_set_gain(upmix, ZDSP_UPMIX_AMBIENCE_PART, 5);
    const Signal left = sine(4096, 6000, 48000, 100);
    const auto times = [](double gain) { return sine(4096, 6000, 48000, 100 * gain); };
    // About 0.259, so the left output expects 2 * 0.741 = 1.48 and the center 3 * 0.259 = 0.78.
    const double panned = 0.75 * std::pow(std::cos(0.6 * std::numbers::pi / 2), 2);
    // The gains 2, 3 and 5 tell the parts apart. At 6000 Hz a period is 8 samples, so the delay of
    // 2 is a quarter period, and such a tone counts as ambience just as the inverted one does.
    const std::tuple<Signal, double, double> cases[] = {{left, 0, 3},
                                                        {times(-1), 5, 0},
                                                        {times(0), 2, 0},
                                                        {delayed(left, 2), 5, 0},
                                                        {times(0.5), 2 * (1 - panned), 3 * panned}};
    for (const auto& [right, in_left, in_center] : cases) {
        const Channels output = run({left, right});
        EXPECT_NEAR(level(output[0]) / 100, in_left, 0.01);
        EXPECT_NEAR(level(output[2]) / 100, in_center, 0.01);
    }
}

TEST_F(Upmix, BassFollowsTheMode) {
    const Channels bass{sine(4096, 187.5, 48000), Signal(4096)};
    zdsp_upmix_set_lfe_mode(upmix, 1);
    // The single bass channel carries the mean of both inputs: (1 + 0) / 2. The next line finds
    // half the tone left in the side at the cutoff of 750 Hz.
    EXPECT_NEAR(level(run(bass)[3], 187.5), 0.5, 0.01);
    EXPECT_NEAR(level(run({sine(4096, 750, 48000), Signal(4096)})[0], 750), 0.5, 0.01);
    EXPECT_EQ(zdsp_upmix_channel_for_role(upmix, ZDSP_UPMIX_SECOND_LFE), -1);

    zdsp_upmix_set_lfe_mode(upmix, 2);
    EXPECT_NEAR(level(run({bass[1], bass[0]})[4], 187.5), 1, 0.01);

    // A mode of 3 is not kept and does not leave the 2 in place either; it turns the bass channels
    // off.
    zdsp_upmix_set_lfe_mode(upmix, 3);
    EXPECT_EQ(zdsp_upmix_get_lfe_mode(upmix), 0);
    EXPECT_EQ(level(run(bass)[3], 187.5), 0);
}

TEST_F(Upmix, BassChannelReturnsWithoutItsOldSound) {
    zdsp_upmix_set_lfe_mode(upmix, 1);
    run(Channels(2, sine(2048, 100, 48000)));
    zdsp_upmix_set_lfe_mode(upmix, 0);
    // The tone has to fade from the module while its bass channel is off. State frozen by the
    // switch would come out in the last run.
    run(Channels(2, Signal(2048)));
    zdsp_upmix_set_lfe_mode(upmix, 1);
    EXPECT_EQ(peak(run(Channels(2, Signal(2048)))[3]), 0);
}

} // namespace
