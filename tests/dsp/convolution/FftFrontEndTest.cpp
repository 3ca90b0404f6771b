/*
 * Checks the transform helpers on spectra small enough to work out by hand. One front end is used
 * for several calls, and flags set on it stay in force for the calls after them, so the order of
 * the steps matters. Results are resized by the helpers and compared through `holds`, which also
 * checks their length.
 */
#include "dsp/convolution/FftFrontEnd.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Complex = std::complex<float>;

template <class Array>
testing::AssertionResult holds(const Array& actual, std::initializer_list<typename Array::Scalar> values) {
    const Eigen::Map<const Array> expected(values.begin(), static_cast<Eigen::Index>(values.size()));
    // The sizes are compared first because Eigen requires equal sizes for the subtraction.
    if (actual.size() == expected.size() && ((actual - expected).abs() < 1e-5f).all())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.transpose();
}

TEST(FftFrontEnd, RealTransformsFollowTheFlagsAndTheLength) {
    const Eigen::ArrayXf ramp = Eigen::ArrayXf::LinSpaced(4, 1, 4);
    FftFrontEnd fft;
    Eigen::ArrayXcf spectrum;
    Eigen::ArrayXf signal;
    realFft(fft, spectrum, ramp);
    EXPECT_TRUE(holds(spectrum, {10, {-2, 2}, -2, {-2, -2}}));
    realInverseFft(fft, signal, spectrum);
    EXPECT_TRUE(holds(signal, {1, 2, 3, 4}));

    fft.setFlag(FftPlanCache::kHalfSpectrum | FftPlanCache::kUnscaled);
    // The length cuts or pads the ramp: 2 keeps 1 and 2, giving 3 and -1, while 8 appends four
    // zeros. Unscaled, the inverse then returns 8 times the padded ramp.
    realFft(fft, spectrum, ramp, 2);
    EXPECT_TRUE(holds(spectrum, {3, -1}));
    realFft(fft, spectrum, ramp, 8);
    EXPECT_EQ(spectrum.size(), 5);
    realInverseFft(fft, signal, spectrum);
    EXPECT_TRUE(holds(signal, {8, 16, 24, 32, 0, 0, 0, 0}));
}

TEST(FftFrontEnd, ComplexInverseResizesAboutTheMiddle) {
    FftFrontEnd fft;
    Eigen::ArrayXcf spectrum(4), signal;
    spectrum << 10, Complex(-2, 2), -2, Complex(-2, -2);
    complexFft(fft, signal, spectrum);
    EXPECT_TRUE(holds(signal, {1, 2, 3, 4}));
    runCachedComplexFft(fft, signal.data(), signal.data(), 4);
    EXPECT_TRUE(holds(signal, {2.5f, {-0.5f, -0.5f}, -0.5f, {-0.5f, 0.5f}}));

    fft.setFlag(FftPlanCache::kUnscaled);
    complexFft(fft, signal, spectrum, 2); // the bins 10 and -2
    EXPECT_TRUE(holds(signal, {8, 12}));
    // The middle bin, -2, is shared between the frequencies 2 and -2, which keeps the result real.
    // Sample 1 is 10 - 2.828 - 2.828 - 0 = 4.343.
    complexFft(fft, signal, spectrum, 8); // 10 - 4 cos(w t) - 4 sin(w t) - 2 cos(2 w t)
    EXPECT_TRUE(holds(signal, {4, 4.343146f, 8, 10, 12, 15.656854f, 16, 10}));
}

TEST(FftFrontEnd, ThrowsOnSizesWithoutAPlan) {
    FftFrontEnd fft;
    Eigen::ArrayXcf result;
    EXPECT_THROW(realFft(fft, result, Eigen::ArrayXf::Ones(6)), std::invalid_argument);
    // An empty input must throw as well, not give an empty spectrum.
    EXPECT_THROW(realFft(fft, result, {}), std::invalid_argument);
    EXPECT_THROW(complexFft(fft, result, Eigen::ArrayXcf::Ones(28)), std::invalid_argument);
}

} // namespace
