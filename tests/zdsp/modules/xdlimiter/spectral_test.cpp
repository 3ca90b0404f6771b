/*
 * Checks the frequency-domain parts of the limiter: masking thresholds per band, transient
 * detection from band energies, and the shaper that readds or removes clipping distortion bin by
 * bin. Masking is compared with a slow, direct calculation that uses the band tables below; the
 * shaper is compared with closed-form gains. The masking and transient parts remember earlier
 * frames, so the order of frames is part of each test.
 */
#include "zdsp/modules/xdlimiter/spectral.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/core/placement.h"
#include "zdsp/modules/xdlimiter/masking.h"
#include "zdsp/modules/xdlimiter/transient.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace zelvo::test;
using namespace zdsp::xdlimiter;

namespace {

using spectrum = std::vector<zdsp_complex>;

constexpr int k_rate = 24000;
constexpr int k_bands = 23;
// The last bin of each band, inclusive: band 0 covers bins 0 to 2, band 1 covers 3 and 4, and the
// last band ends at bin 256.
constexpr int k_edge_bins[k_bands] = {2,  4,  6,  9,  11, 13, 16,  20,  23,  27,  32, 37,
                                      43, 49, 58, 67, 79, 94, 113, 137, 164, 203, 256};
// Energies, not decibels: what the thresholds come to for a silent frame.
constexpr double k_quiet[k_bands] = {0.00285,   4.558e-05, 1.262e-05, 6.911e-06, 4.836e-06, 3.658e-06,
                                     2.971e-06, 2.519e-06, 2.172e-06, 1.899e-06, 1.636e-06, 1.367e-06,
                                     1.095e-06, 8.044e-07, 5.446e-07, 3.731e-07, 3.192e-07, 4.584e-07,
                                     9.735e-07, 1.538e-06, 2.073e-06, 3.87e-06,  1.866e-05};
// How far a pure tone's threshold lies below its energy, in dB. Neighbouring values grow by about
// 1 per Bark, so their differences also serve as the distance between bands.
constexpr double k_tone_db[k_bands] = {14.94, 15.81, 16.77, 17.69, 18.59, 19.61, 20.65, 21.67,
                                       22.74, 23.74, 24.78, 25.81, 26.76, 27.72, 28.64, 29.52,
                                       30.43, 31.35, 32.38, 33.46, 34.55, 35.63, 36.65};

spectrum analysed(Signal frame) {
    for (int i = 0; i < k_fft_size; ++i)
        frame[i] *= static_cast<float>(k_fft_size * std::sin(std::numbers::pi * i / k_fft_size));
    spectrum bins(k_bins);
    for (int k = 0; k < k_bins; ++k)
        bins[k] = zdsp_complex(responseAt(frame, k, k_fft_size));
    return bins;
}

/// The thresholds of a first frame, without any of the shortcuts.
std::vector<double> direct_thresholds_db(const spectrum& bins) {
    const auto magnitude = [&](int k) { return std::abs(std::complex<double>(bins[k])); };
    const auto db = [&](int k) { return toDb(magnitude(k)); };
    // Starting from the hearing threshold and adding each band's share keeps the sum above zero
    // for the logarithm.
    std::vector<double> energies(k_quiet, k_quiet + k_bands);
    for (int band = 0, first = 0; band < k_bands; first = k_edge_bins[band++] + 1) {
        const double count = k_edge_bins[band] - first + 1;
        double energy = 0, mean = 0, mean_db = 0, tonality = 0;
        for (int k = first; k <= k_edge_bins[band]; ++k) {
            energy += magnitude(k) * magnitude(k) / count;
            mean += magnitude(k) / count;
            mean_db += db(k) / count;
            // A peak 30 dB above its neighbours three and four bins away counts as fully tonal.
            // Starting at bin 4 keeps k - 4 from going negative.
            if (band < 15 && k >= 4)
                tonality =
                    std::max(tonality, (db(k) - (db(k - 4) + db(k - 3) + db(k + 3) + db(k + 4)) / 4) / 30);
        }
        // The second measure compares geometric with arithmetic mean: a flat spectrum gives 0, one
        // dominated by a few bins comes close to 1.
        tonality = std::max(tonality, 1 - fromDb(mean_db) / mean);
        // Tonality is quantised to steps 0 to 63, from the 5.5 dB of noise to the band's tone
        // value. A tonality of 0.5 gives round(41.6) - 1 = 41, which in band 0 means about 11.6
        // dB.
        const double step = std::max(std::round(std::min(1.3 * tonality, 1.0) * 64) - 1, 0.0);
        const double index_db = 5.5 + step * (k_tone_db[band] - 5.5) / 63;
        for (int target = 0; target < k_bands; ++target) {
            const double bark = (k_tone_db[target] - k_tone_db[band]) * 64 / 63 + 0.474;
            // The curve falls by about 10 dB per Bark above the source and 25 dB below it; at the
            // source itself it is close to 0 dB.
            energies[target] +=
                energy * std::pow(10, (15.81 + 7.5 * bark - 17.5 * std::hypot(1, bark) - index_db) / 10);
        }
    }
    for (double& energy : energies)
        energy = 10 * std::log10(energy);
    return energies;
}

class Masking : public testing::Test {
protected:
    Masking() {
        zdsp_xdlimiter_masking_init(&masking, memory.running());
        zdsp_xdlimiter_masking_prepare(masking, k_rate);
    }

    Signal thresholds_db(const spectrum& bins) const {
        Signal thresholds(k_bands);
        Signal energies(k_bands);
        zdsp_xdlimiter_masking_analyse(masking, bins.data(), thresholds.data(), energies.data());
        return thresholds;
    }

    Placement memory{zdsp::record_size<zdsp_xdlimiter_masking>()};
    zdsp_xdlimiter_masking* masking = nullptr;
};

TEST_F(Masking, MatchesADirectComputation) {
    ASSERT_EQ(zdsp_xdlimiter_masking_band_count(masking), k_bands);
    // A tone and a noise exercise both ends of the tonality scale.
    for (const Signal& frame : {sine(k_fft_size, 1030, k_rate, 0.5), noise(k_fft_size, 0.5)}) {
        // The direct computation knows only a first frame, so whatever lingers from the previous
        // one has to go.
        zdsp_xdlimiter_masking_reset(masking);
        const spectrum bins = analysed(frame);
        EXPECT_LT(maxError(thresholds_db(bins), direct_thresholds_db(bins)), 0.05);
    }
}

TEST_F(Masking, IsTheThresholdOfHearingInSilenceAndLingersAfterASound) {
    const spectrum silence(k_bins);
    const Signal quiet = thresholds_db(silence);
    for (int band = 0; band < k_bands; ++band)
        EXPECT_NEAR(quiet[band], 10 * std::log10(k_quiet[band]), 0.001);

    const Signal loud = thresholds_db(analysed(noise(k_fft_size)));
    const auto left_after_a_hop = [](double half_life) {
        // One loud frame enters with weight 1 - r, and one silent hop leaves r of that. Mixing
        // half-lives of 70 ms and 5 ms as 0.6 and 0.4 leaves about 0.11, or -19 dB.
        const double retention = std::pow(0.5, 512 / (k_rate * half_life));
        return retention * (1 - retention);
    };
    EXPECT_NEAR(thresholds_db(silence)[10] - loud[10],
                toDb(0.6 * left_after_a_hop(0.07) + 0.4 * left_after_a_hop(0.005)), 0.01);
}

TEST_F(Masking, SpreadsFurtherUpwardThanDownward) {
    const struct {
        int target, source;
        double share;
    } cases[] = {{0, 0, 0.99968}, {0, 1, 0.241},   {0, 4, 1.74e-07},  {5, 0, 0.000158},  {5, 4, 0.349},
                 {5, 6, 0.134},   {12, 11, 0.393}, {12, 14, 0.00272}, {23, 18, 4.49e-05}};
    for (const auto& [target, source, share] : cases)
        EXPECT_NEAR(10 * std::log10(masking->spreading[source][target] / share), 0, 0.2);
}

TEST(Transient, NeedsManyBandsToJumpThenHoldsAndDecays) {
    Placement memory{zdsp::record_size<zdsp_xdlimiter_transient>()};
    zdsp_xdlimiter_transient* detector = nullptr;
    zdsp_xdlimiter_transient_init(&detector, memory.running());
    zdsp_xdlimiter_transient_prepare(detector, k_rate, k_bands);
    const auto next = [&](int num_bands, float energy) {
        band_values energies{};
        std::fill_n(energies.begin(), num_bands, energy);
        return zdsp_xdlimiter_transient_process(detector, energies.data());
    };
    // Every band rises from nothing here, yet the energy is too low to count.
    EXPECT_EQ(next(k_bands, 0.003f), 0);
    EXPECT_EQ(next(5, 1), 0);
    // The share of jumping bands goes through a smooth cubic step. Twelve of 23 give a centred
    // value of 0.052 and a result of about 0.54.
    const double centred = 2.4 * 12 / k_bands - 1.2;
    EXPECT_NEAR(next(12, 100), 0.5 + 0.75 * centred - 0.25 * std::pow(centred, 3), 1e-6);
    EXPECT_EQ(next(k_bands, 1e4), 1);
    // The full value is held for three hops; the fourth decays with a time constant of 25 ms to
    // about 0.65.
    for (int hop = 0; hop < 3; ++hop)
        EXPECT_FLOAT_EQ(next(0, 0), 1);
    EXPECT_NEAR(next(0, 0), std::exp(-256.0 / k_rate / 0.025), 1e-6);
}

class Shaper : public testing::Test {
protected:
    Shaper() {
        zdsp_xdlimiter_spectral_init(&shaper, memory.running());
        zdsp_xdlimiter_spectral_prepare(shaper, k_rate, k_bands, k_edge_bins);
    }

    /// What is added of a distortion of 0 dB in every bin.
    spectrum readded(float masking_db, float transient) const {
        spectrum signal(k_bins);
        // The magnitude is 1, so levels read from the result are directly the gain applied to the
        // distortion.
        spectrum distortion(k_bins, {0.6f, -0.8f});
        zdsp_xdlimiter_spectral_readd(shaper, signal.data(), distortion.data(),
                                      Signal(k_bands, masking_db).data(), transient);
        return signal;
    }

    Placement memory{zdsp_xdlimiter_spectral_get_memory_size()};
    zdsp_xdlimiter_spectral* shaper = nullptr;
};

TEST_F(Shaper, AddsDistortionDuringTransientsAsFarAsItIsMasked) {
    EXPECT_EQ(readded(10, 0), spectrum(k_bins));
    // A transient of 0.125 already admits half of the distortion, and 0.9 admits the whole of it
    // but no more.
    EXPECT_EQ(readded(10, 0.125f), spectrum(k_bins, {0.3f, -0.4f}));
    EXPECT_EQ(readded(10, 0.9f), spectrum(k_bins, {0.6f, -0.8f}));
    const spectrum audible = readded(-20, 1);
    // Distortion 20 dB above the threshold is lowered by 1.1 dB per dB. Bin 0 is allowed 6 dB more
    // than bin 256, hence -15.4 against -22 dB.
    EXPECT_NEAR(toDb(std::abs(audible[0])), -1.1 * (20 - 6), 0.01);
    EXPECT_NEAR(toDb(std::abs(audible[256])), -1.1 * 20, 0.01);
}

TEST_F(Shaper, LowersBinsBelowTheCutoffTowardTheClippedSignal) {
    constexpr int cutoff_bin = 85;
    const spectrum signal(k_bins, {3, 4});
    // The signal's magnitude is 5. A clipped 9 must not raise it, 4 lowers it to 4 / 5 = 0.8, and
    // 0 stops at the floor of -6 dB.
    for (const auto& [clipped, gain] : {std::pair{9.0f, 1.0}, {4.0f, 0.8}, {0.0f, fromDb(-6)}}) {
        std::vector<double> expected(k_bins, 1);
        std::fill_n(expected.begin(), cutoff_bin - 2, gain);
        const auto smooth = [&](int k, int from) {
            // Smoothing widens with frequency: bin 1 keeps about 0.97 of its own value, bin 170
            // only about 0.04.
            const double coefficient = 1 - 0.97 * (1 - std::exp(-1.1 * k * 6.75 / 256));
            expected[k] = expected[from] + coefficient * (expected[k] - expected[from]);
        };
        // Each pass reads neighbours it has already smoothed, so the upward pass must be complete
        // before the downward one begins at bin 169.
        for (int k = 1; k <= 2 * cutoff_bin; ++k)
            smooth(k, k - 1);
        for (int k = 2 * cutoff_bin - 1; k >= 1; --k)
            smooth(k, k + 1);

        spectrum output(k_bins, clipped);
        zdsp_xdlimiter_spectral_limit(shaper, signal.data(), output.data(), output.data());
        // The ratio has to be a real gain, so the output keeps the signal's phase and takes
        // nothing but the level from the clipped spectrum.
        for (int k = 0; k < k_bins; ++k)
            ASSERT_LT(std::abs(output[k] / signal[k] - static_cast<float>(expected[k])), 1e-5) << k;
    }
}

} // namespace
