/*
 * Compares floating-point transforms with a reference DFT computed in double precision, for
 * complex and real input and in both directions. A plan is allocated once for a size and then
 * serves both directions; owned releases it when it goes out of scope. The real transforms run out
 * of place, in place and with planar spectra, and the three results must be equal to the last
 * digit.
 */
#include "zdsp/fft/fft.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/zdsp/fft/reference_dft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using namespace zelvo::test;

constexpr double k_tolerance = 1e-6;
constexpr size_t k_direct_up_to = 1024;

std::vector<zdsp_complex> complex_noise(size_t n) {
    // Different seeds keep the two parts independent, so swapping them would not go unnoticed.
    const Signal re = noise(n, 1.0, 1), im = noise(n, 1.0, 2);
    std::vector<zdsp_complex> values(n);
    for (size_t k = 0; k < n; ++k)
        values[k] = {re[k], im[k]};
    return values;
}

TEST(Fft, ComplexTransformsMatchTheDft) {
    std::vector<int> sizes{16, 20, 24, 32, 36, 40, 60, 64, 96, 120, 128, 256, 512, 900, 1024, 2048, 4096};
    for (int n = 1; n <= 14; ++n)
        sizes.push_back(n);
    for (const int n : sizes) {
        const auto plan = owned(zdsp_fft_alloc_c2c(n));
        ASSERT_TRUE(plan) << n;
        const auto input = complex_noise(n);
        std::vector<zdsp_complex> output(n);
        for (const bool inverse : {false, true}) {
            // Plan and buffers already exist at this point, so the transform itself is held to
            // zero allocations.
            const AllocationCounter allocations;
            zdsp_fft_c2c(output.data(), input.data(), plan.get(), inverse);
            EXPECT_EQ(allocations.count(), 0);
            const Spectrum expected = dft(widened(input), inverse, k_direct_up_to);
            // Only the inverse is scaled, by 1 / n, so that a forward and an inverse transform
            // together return the input.
            EXPECT_LT(relative_error(widened(output), expected, inverse ? 1.0 / n : 1.0), k_tolerance)
                << n << (inverse ? " inverse" : " forward");
        }
    }
}

class RealFft : public testing::TestWithParam<int> {
protected:
    // This has to stay the first member, because the ones below are initialised from it.
    const int n = GetParam();
    const int num_bins = n / 2 + 1;
    const int planar_size = zdsp::planar_spectrum_size(n);
    const std::unique_ptr<zdsp_fft_r2c_plan, void (*)(void*)> plan = owned(zdsp_fft_alloc_r2c(n));
};

TEST_P(RealFft, ForwardMatchesTheDftInEveryLayout) {
    const Signal input = noise(n);
    // For in-place use, n / 2 + 1 bins hold n + 2 floats, enough for the n samples that are copied
    // into their start.
    std::vector<zdsp_complex> bins(num_bins), in_place(num_bins);
    Signal planar(planar_size);
    auto* samples = reinterpret_cast<float*>(in_place.data());
    std::ranges::copy(input, samples);

    const AllocationCounter allocations;
    zdsp_fft_r2c(bins.data(), input.data(), plan.get());
    zdsp_fft_r2c(in_place.data(), samples, plan.get());
    zdsp::fft_r2c_planar(planar.data(), input.data(), plan.get());
    EXPECT_EQ(allocations.count(), 0);

    EXPECT_LT(relative_error(widened(bins), dft(widened(input), false, k_direct_up_to)), k_tolerance);
    EXPECT_EQ(bins.front().imag(), 0.0f);
    EXPECT_EQ(bins.back().imag(), 0.0f);
    EXPECT_EQ(in_place, bins);
    // In the planar layout the imaginary parts begin at half of planar_size, which need not be the
    // same as num_bins.
    for (int k = 0; k < num_bins; ++k)
        ASSERT_EQ(zdsp_complex(planar[k], planar[planar_size / 2 + k]), bins[k]) << k;
}

TEST_P(RealFft, InverseMatchesTheDftInEveryLayout) {
    const auto bins = complex_noise(num_bins); // with imaginary parts at DC and Nyquist, to be ignored
    auto in_place = bins;
    auto* samples = reinterpret_cast<float*>(in_place.data());
    Signal output(n), from_planar(n), planar(planar_size);
    for (int k = 0; k < num_bins; ++k) {
        planar[k] = bins[k].real();
        planar[planar_size / 2 + k] = bins[k].imag();
    }

    const AllocationCounter allocations;
    zdsp_fft_c2r(output.data(), bins.data(), plan.get());
    zdsp_fft_c2r(samples, in_place.data(), plan.get());
    zdsp::fft_c2r_planar(from_planar.data(), planar.data(), plan.get());
    EXPECT_EQ(allocations.count(), 0);

    // The reference needs all n bins, so the upper half is mirrored from the n / 2 + 1 that the
    // transform receives.
    const Spectrum expected = dft(mirrored(widened(bins)), true, k_direct_up_to);
    EXPECT_LT(relative_error(widened(output), expected, 1.0 / n), k_tolerance);
    EXPECT_EQ(Signal(samples, samples + n), output);
    EXPECT_EQ(from_planar, output);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealFft,
                         testing::Values(2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 262144),
                         testing::PrintToStringParamName());

TEST(Fft, RefusesSizesThatItCannotTransform) {
    // Above 14, the sizes tested as valid are multiples of four with no prime factor over five,
    // such as 900 = 4 * 9 * 25. Here 18 and 30 lack the four, while 28, 44 and 56 contain 7 or 11.
    for (const int n : {INT_MIN, -4, 0, 15, 18, 28, 30, 44, 56, INT_MAX})
        EXPECT_EQ(zdsp_fft_alloc_c2c(n), nullptr) << n;
    // Real transforms take powers of two from 2 upwards. INT_MIN has a single bit set as well, so
    // a test of the bits alone would let it through.
    for (const int n : {INT_MIN, -4, 0, 1, 3, 6, 12, 768, INT_MAX})
        EXPECT_EQ(zdsp_fft_alloc_r2c(n), nullptr) << n;
}

} // namespace
