/*
 * Compares the accumulator's sum of zero to nine complex products with the same sum in double
 * precision. Spectra are planar: real parts fill the first half of a buffer, imaginary parts the
 * second.
 */
#include "zdsp/fft/spectrum_accumulator.h"

#include "tests/support/Signals.h"
#include "zdsp/fft/fft.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

TEST(SpectrumAccumulator, SumsAnyNumberOfProductsOverWhatTheBufferHeld) {
    constexpr int nfft = 16;
    constexpr int size = zdsp::planar_spectrum_size(nfft);
    constexpr int im = size / 2;
    for (unsigned count = 0; count <= 9; ++count) {
        Channels a(count), b(count);
        // NaN exposes leftovers: finish() must overwrite the whole buffer, with zeros when no
        // product was added.
        Signal sum(size, NAN);
        std::vector<double> expected(size);
        zdsp::spectrum_accumulator accumulator(sum.data(), nfft);
        for (unsigned i = 0; i < count; ++i) {
            a[i] = noise(size, 1.0, 2 * i + 1);
            b[i] = noise(size, 1.0, 2 * i + 2);
            accumulator.add_product(a[i].data(), b[i].data());
            for (int k = 0; k < im; ++k) {
                const auto product =
                    std::complex<double>(a[i][k], a[i][im + k]) * std::complex<double>(b[i][k], b[i][im + k]);
                expected[k] += product.real();
                expected[im + k] += product.imag();
            }
        }
        EXPECT_EQ(accumulator.finish(), sum.data());
        EXPECT_LT(maxError(sum, expected), 1e-6) << count;
    }
}

} // namespace
