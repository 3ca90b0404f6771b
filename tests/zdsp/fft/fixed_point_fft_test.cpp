/*
 * Compares fixed-point transforms on 32-bit integers with a reference DFT in double precision,
 * with and without scaling. The helpers make integer noise at a level that suits the mode and
 * widen the results without changing their unit, so both sides are compared as plain integers. Two
 * further tests pin down behaviour at full scale: no overflow in a scaled real transform, and the
 * exact rounding and wrapping of one butterfly.
 */
#include "zdsp/fft/fixed_point_fft.h"

#include "tests/support/Signals.h"
#include "tests/zdsp/fft/reference_dft.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;
using values_q31 = std::vector<zdsp_complex_q31>;

std::vector<std::int32_t> noise_q31(size_t n, double amplitude, unsigned seed = 1) {
    // The amplitude has to stay below 1: as a float, INT32_MAX rounds up to 2^31, which no longer
    // fits the integers that the samples are converted to.
    const Signal samples = noise(n, amplitude * INT32_MAX, seed);
    return {samples.begin(), samples.end()};
}

values_q31 complex_noise(size_t n, double amplitude) {
    const auto re = noise_q31(n, amplitude, 1), im = noise_q31(n, amplitude, 2);
    values_q31 values(n);
    for (size_t k = 0; k < n; ++k)
        values[k] = {re[k], im[k]};
    return values;
}

Spectrum widened_q31(const values_q31& values) {
    Spectrum result;
    for (const auto& [re, im] : values)
        result.emplace_back(re, im);
    return result;
}

/// As loud as the mode allows: noise grows with the root of the size when it is not scaled.
double amplitude_for(int n, bool scaled) {
    // With 0.7 in both parts a value has a magnitude of at most 0.99, so it stays within full
    // scale. Unscaled, 1024 points start from 0.2 / 32 = 0.00625.
    return scaled ? 0.7 : 0.2 / std::sqrt(n);
}

TEST(FixedPointFft, ComplexTransformsMatchTheDft) {
    for (const int n : {1, 2, 3, 4, 5, 7, 8, 12, 13, 14, 16, 20, 32, 60, 96, 160, 1024}) {
        const auto plan = owned(zdsp_fft_alloc_c2c_q31(n));
        ASSERT_TRUE(plan) << n;
        for (const bool scaled : {false, true}) {
            for (const bool inverse : {false, true}) {
                const values_q31 input = complex_noise(n, amplitude_for(n, scaled));
                values_q31 output(n);
                zdsp_fft_c2c_q31(output.data(), input.data(), plan.get(), inverse, scaled);
                const Spectrum expected = dft(widened_q31(input), inverse);
                // Scaling divides by n in both directions and without it neither is divided,
                // unlike the floating-point transforms, where the inverse alone is.
                EXPECT_LT(relative_error(widened_q31(output), expected, scaled ? 1.0 / n : 1.0), 1e-6)
                    << n << " inverse " << inverse << " scaled " << scaled;
            }
        }
    }
}

TEST(FixedPointFft, RealTransformsMatchTheDft) {
    for (const int n : {2, 4, 8, 16, 64, 1024}) {
        const auto plan = owned(zdsp_fft_alloc_r2c_q31(n));
        ASSERT_TRUE(plan) << n;
        for (const bool scaled : {false, true}) {
            SCOPED_TRACE(testing::Message() << n << " scaled " << scaled);
            const double scale = scaled ? 1.0 / n : 1.0;
            auto samples = noise_q31(n, amplitude_for(n, scaled));
            values_q31 bins(n / 2 + 1);
            zdsp_fft_r2c_q31(bins.data(), samples.data(), plan.get(), scaled);
            EXPECT_LT(relative_error(widened_q31(bins), dft(widened(samples)), scale), 1e-6);

            // Mirroring makes each inner bin count twice in the inverse, and the bins are half as
            // loud as the samples were.
            bins = complex_noise(bins.size(), amplitude_for(n, scaled) / 2);
            zdsp_fft_c2r_q31(samples.data(), bins.data(), plan.get(), scaled);
            EXPECT_LT(relative_error(widened(samples), dft(mirrored(widened_q31(bins)), true), scale), 1e-6);
        }
    }
}

TEST(FixedPointFft, ScaledRealTransformSurvivesAFullScaleSquareWave) {
    constexpr int n = 64;
    std::vector<std::int32_t> square(n, INT32_MAX);
    // Half of the samples are negative, so they cancel at DC. The fundamental adds up to about 41
    // times full scale and fits only because of the division by 64.
    std::fill_n(square.begin() + 7, n / 2, -INT32_MAX);
    values_q31 bins(n / 2 + 1);
    // The temporary plan lives until the end of this full expression, so it outlasts the call.
    zdsp_fft_r2c_q31(bins.data(), square.data(), owned(zdsp_fft_alloc_r2c_q31(n)).get(), 1);
    EXPECT_LT(relative_error(widened_q31(bins), dft(widened(square)), 1.0 / n), 1e-6);
}

TEST(FixedPointFft, ButterfliesTruncateWhenScaledAndWrapWhenNot) {
    const auto plan = owned(zdsp_fft_alloc_c2c_q31(2));
    const values_q31 input{{7, INT32_MAX}, {-3, 1}};
    values_q31 output(2);
    zdsp_fft_c2c_q31(output.data(), input.data(), plan.get(), 0, 0);
    EXPECT_EQ(widened_q31(output), widened_q31({{4, INT32_MIN}, {10, INT32_MAX - 1}}));
    zdsp_fft_c2c_q31(output.data(), input.data(), plan.get(), 0, 1);
    // Each input is halved towards zero before the butterfly: 7 becomes 3 and -3 becomes -1, which
    // gives 3 - 1 = 2 and 3 + 1 = 4. Halving afterwards would turn the difference of 10 into 5.
    EXPECT_EQ(widened_q31(output), widened_q31({{2, INT32_MAX / 2}, {4, INT32_MAX / 2}}));
}

TEST(FixedPointFft, RefusesSizesThatItCannotTransform) {
    EXPECT_EQ(zdsp_fft_alloc_c2c_q31(0), nullptr);
    EXPECT_EQ(zdsp_fft_alloc_c2c_q31(28), nullptr);
    EXPECT_EQ(zdsp_fft_alloc_r2c_q31(12), nullptr);
}

} // namespace
