/*
 * Checks the band dynamics of the bv3 module against figures worked out by hand. The helpers build
 * a settings text, a test_bv3 takes it, and the probes it records give the levels, spectra and
 * gains between the stages. Band layout, band energy and the limit between neighbouring bands are
 * tested by calling their functions directly. Recording must be switched on before the run whose
 * probes a test reads.
 */
#include "zdsp/modules/bv3/band_gains.h"
#include "zdsp/modules/bv3/bands.h"

#include "tests/zdsp/modules/bv3/bv3_fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace zdsp::test {
namespace {

using namespace zelvo::test;
using testing::ElementsAre;
using testing::FloatNear;

/// The level is an RMS value.
Signal tone(double frequency_hz, double level_db) {
    return sine(4096, frequency_hz, 48000, std::numbers::sqrt2 * fromDb(level_db));
}

std::string dynamics(const std::string& text, float dry_wet = 1) {
    return "bvfd { compressors_enabled: true expanders_enabled: true dry_wet_factor: " +
           std::to_string(dry_wet) + " " + text + " }";
}

std::string band(int index, const std::string& compander) {
    return "multi_band_compander { diffmax_db: 3 band_index: " + std::to_string(index) + " compander { " +
           compander + " } }";
}

// With no ratio set the compressor reduces nothing, so it acts as a fixed gain and the expected
// sums stay simple.
std::string makeup(int gain_db) {
    return "compressor { enabled: true makeup_db: " + std::to_string(gain_db) + " }";
}

TEST(SpectralCompander, LevelsAreThoseOfTheLouderChannelAfterEachStage) {
    test_bv3 module(dynamics("pre_compander { " + makeup(6) + " } " + band(2, makeup(-2))));
    module.record_probes();
    module.run({Signal(256), Signal(256)});
    EXPECT_THAT(module.probe_ids, ElementsAre(10, 12, 3, 1, 2, 6, 4, 5, 9, 7, 8, 13, 11));
    EXPECT_NEAR(module.probes[3][0][0], -120, 1e-3);

    // The quieter left channel must not count. -20 dB enters, the 6 dB of the pre-compander make
    // it -14, and the weight of band 2, 6.62 or 8.2 dB, lifts its level to -5.8. The band's own -2
    // dB then leave -16 at probe 9.
    module.run({tone(1000, -30), tone(1000, -20)});
    EXPECT_NEAR(module.probes[3][0][0], -20, 0.05);
    EXPECT_NEAR(module.probes[6][0][2], -14 + 10 * std::log10(6.62), 0.05);
    EXPECT_NEAR(module.probes[9][0][0], -16, 0.05);
}

TEST(SpectralCompander, BandWeightsFollowTheProgrammeCurve) {
    const auto bands = bv3::lay_out_bands({100, 500, 2000, 5000}, 48000, 257);
    const double expected[] = {3.001, 2.588, 6.62, 21.895, 47.675};
    for (size_t b = 0; b < bands.size(); ++b)
        EXPECT_NEAR(bands[b].weight / expected[b], 1, 0.005);
}

TEST(SpectralCompander, EnergyCountsTheDcBinOnce) {
    const zdsp_complex spectrum[] = {{3, 0}, {1, 2}, {0, 4}, {100, 0}};
    // Bin 0 counts once and the others twice, for their mirror images: 9 + 2 * (5 + 16) = 51. The
    // end is exclusive, so the 100 in bin 3 must not show.
    EXPECT_EQ(zdsp_bv3_band_energy(spectrum, 0, 3), 9 + 2 * (5 + 16));
    EXPECT_EQ(zdsp_bv3_band_energy(spectrum, 2, 3), 32);
    EXPECT_EQ(zdsp_bv3_band_energy(spectrum, 0, 0), 0);
}

TEST(SpectralCompander, EveryBinGetsItsBandsGainWithRaisedCosinesBetween) {
    const int gains_db[] = {6, -6, 3, 12, -3};
    std::string text = "post_compander { " + makeup(2) + " }";
    for (int b = 0; b < 5; ++b)
        text += band(b, makeup(gains_db[b]));
    test_bv3 module(dynamics(text, 0.75f));
    ASSERT_EQ(module.set(dynamics("band_limits: [200, 500, 2000, 8000]", 0.75f)), ZDSP_OK);
    module.record_probes();
    module.run({noise(512, 0.5, 1), noise(512, 0.5, 2)});

    // Half an octave either side of each limit, in bins of 24000 / 257 Hz.
    const int transitions[][2] = {{2, 3}, {4, 8}, {15, 30}, {61, 121}};
    for (int bin = 0; bin < 257; ++bin) {
        double gain = fromDb(gains_db[0]);
        // The 500 Hz limit reaches from 353.6 to 707.1 Hz, which is bin 3.79 to 7.57, rounded to 4
        // and 8. At bin 6 the squared sine is 0.5, halfway between the two linear gains, not
        // between their decibels.
        for (int b = 0; b < 4; ++b) {
            const auto [from, to] = transitions[b];
            const double progress = std::clamp(static_cast<double>(bin - from) / (to - from), 0.0, 1.0);
            gain += (fromDb(gains_db[b + 1]) - fromDb(gains_db[b])) *
                    std::pow(std::sin(progress * std::numbers::pi / 2), 2);
        }
        for (const int c : {0, 1})
            EXPECT_NEAR(module.probes[13][c][2 * bin] / module.probes[12][c][2 * bin],
                        0.25 + 0.75 * gain * fromDb(2), 1e-4)
                << bin;
    }
}

TEST(SpectralCompander, NeighboursLimitABandsReduction) {
    const float diffmax[] = {3, 3, 3, 3, 1};
    std::array<float, 5> peak{0, 0, 10, 0, 10};
    std::array<float, 5> plateau{10, 10, 10, 10, 0};
    zdsp_bv3_limit_band_differences(peak.data(), diffmax, 5);
    // A cap passes on from band to band. The 0 in band 4 holds band 3 to 3, that holds band 2 to
    // 6, and that holds band 1 to 9. Band 0 could have 12 and keeps its 10.
    zdsp_bv3_limit_band_differences(plateau.data(), diffmax, 5);
    EXPECT_THAT(peak, ElementsAre(0, 0, 3, 0, 1));
    EXPECT_THAT(plateau, ElementsAre(10, 9, 6, 3, 0));
}

TEST(SpectralCompander, ADisabledCompressorCapsItsNeighboursAtTheirDiffmax) {
    test_bv3 module(dynamics(band(
        2,
        "compressor { enabled: true threshold_db: -60 ratio: 100 max_attenuation_db: 40 attack1_ms: 5 }")));
    module.record_probes();
    // At 1125 Hz a block of 256 samples holds exactly six periods, so the level is the same in
    // every block.
    const Signal steady =
        sine(size_t{1000} * 256, 1125, 48000, 0.5); // long enough to fill the slow capacitor
    module.run({steady, steady});
    EXPECT_THAT(module.probes[4][0], ElementsAre(0, 0, FloatNear(-3, 0.01f), 0, 0));
}

TEST(SpectralCompander, ExpandersActOnQuietBandsUnlessSwitchedOffTogether) {
    const std::string expander =
        "expander { enabled: true threshold_db: -10 ratio: 10 max_attenuation_db: 4 }";
    test_bv3 module(dynamics("pre_compander { " + expander + " } post_compander { " + makeup(1) + " } " +
                             band(2, expander)));
    const auto gain_db = [&] {
        return toDb(amplitudeAt(tail(module.run({tone(1000, -40), tone(1000, -40)})[0], 3072), 1000, 48000) /
                    std::numbers::sqrt2) +
               40;
    };
    // At -40 dB both expanders ask for far more than their 4 dB maximum, so each takes exactly 4.
    EXPECT_NEAR(gain_db(), 1 - 4 - 4, 0.05);
    module.set_float(bv3::k_param_expanders_enable, 0);
    EXPECT_NEAR(gain_db(), 1, 0.05);
    module.set_float(bv3::k_param_compressors_enable, 0);
    EXPECT_NEAR(gain_db(), 0, 0.05);
}

} // namespace
} // namespace zdsp::test
