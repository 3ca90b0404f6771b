/*
 * Sends test signals through downsample and upsample at a factor of four and compares what comes
 * back with the delayed input. The tests cover the latency of 192 samples, the shape of the filter
 * and a rate at which the signal passes unchanged.
 */
#include "dsp/resampler/FirResampler.h"

#include "tests/support/Reference.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

constexpr int kBlock = 1024;

// Upsample writes over the samples that downsample has just read. The channel length must be a
// multiple of `kBlock`, or the last call would run past the end.
void roundTrip(FirResampler& resampler, Channels& channels) {
    for (size_t start = 0; start < channels[0].size(); start += kBlock) {
        resampler.downsample(pointers(channels, start).data());
        resampler.upsample(pointers(channels, start).data());
    }
}

TEST(FirResampler, BassComesBackAfterTheReportedLatency) {
    for (const int rate : {44100, 48000}) {
        FirResampler resampler;
        resampler.prepare(kBlock, 4, 2, rate);
        ASSERT_EQ(resampler.getLatency(), 192);
        const Channels input{sine(3 * kBlock, 500.0, rate), sine(3 * kBlock, 170.0, rate)};
        Channels output = input;
        roundTrip(resampler, output);
        // The last 2500 of 3072 samples are compared, which leaves out the first 572, where the
        // filters still fill.
        for (size_t c = 0; c < 2; ++c)
            EXPECT_LT(maxError(tail(output[c], 2500), tail(delayed(input[c], 192), 2500)), 2e-4);

        resampler.reset();
        output.assign(2, Signal(kBlock));
        roundTrip(resampler, output);
        EXPECT_EQ(peak(output[0]), 0.0);
    }
}

TEST(FirResampler, TheVeryFirstSampleShowsTheWholeInterpolator) {
    for (const auto& [rate, centreTap] : {std::pair{44100, 0.199546486}, {48000, 0.183333337}}) {
        FirResampler resampler;
        resampler.prepare(kBlock, 4, 1, rate);
        Channels response{impulse(kBlock, 0, 0.25f)};
        roundTrip(resampler, response);
        EXPECT_NEAR(response[0][192], centreTap, 1e-6);
        EXPECT_NEAR(std::abs(responseAt(response[0], 0.0, rate)), 1.0, 1e-5);
        // A quarter of 44.1 kHz can carry up to 5512.5 Hz, so the sweep starts just below that.
        for (int hz = 5500; hz < rate / 2; hz += 150)
            EXPECT_LT(toDb(std::abs(responseAt(response[0], hz, rate))), -89.0) << hz;
    }
}

TEST(FirResampler, DoesNothingAtOtherRates) {
    FirResampler resampler;
    resampler.prepare(kBlock, 4, 1, 48000);
    resampler.prepare(kBlock, 4, 1, 32000);
    Channels channels{noise(kBlock)};
    roundTrip(resampler, channels);
    EXPECT_EQ(channels[0], noise(kBlock));
    EXPECT_EQ(resampler.getLatency(), 0);
}

} // namespace
