/*
 * Runs transforms through one of two back ends, chosen by length: powers of two share `plans_`
 * from call to call, while other lengths build an Eigen transform for the one call. A length of 1
 * bypasses both.
 */
#include "wmx/AnyLengthFft.h"

#include "wmx/sizing/ArraySizing.h"

#include <unsupported/Eigen/FFT>

#include <bit>
#include <new>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayXcf;
using Eigen::ArrayXf;
using Eigen::Index;

bool isPowerOfTwo(Index length) {
    return std::has_single_bit(static_cast<size_t>(length));
}

} // namespace

Index transformLength(int64_t samples) {
    constexpr int64_t kLongest = int64_t{1} << 30;
    // This comes before the cast to 32 bits, which would wrap a larger count to a small one. 2^30
    // itself passes; 2^30 + 1 throws.
    if (samples < 0 || samples > kLongest)
        throw std::bad_alloc();
    return static_cast<Index>(nextPowerOfTwo(static_cast<uint32_t>(samples)));
}

// One point is its own transform, here and below: neither back end takes that length.
ArrayXcf AnyLengthFft::halfSpectrum(const ArrayXf& signal, Index length) {
    if (length == 1)
        return copyZeroPadded(signal, 1).cast<std::complex<float>>();
    ArrayXcf bins(length / 2 + 1);
    if (isPowerOfTwo(length)) {
        realFft(plans_, bins, signal, static_cast<int>(length));
    } else {
        Eigen::FFT<float> fft;
        // Without this flag Eigen fills in all `length` bins, past the end of `bins`, which has
        // room for length / 2 + 1.
        fft.SetFlag(Eigen::FFT<float>::HalfSpectrum);
        fft.fwd(bins.data(), copyZeroPadded(signal, length).data(), length);
    }
    return bins;
}

ArrayXf AnyLengthFft::powers(const ArrayXf& signal, Index length) {
    return halfSpectrum(signal, length).abs2();
}

ArrayXf AnyLengthFft::realInverse(const ArrayXcf& bins, Index length) {
    if (length == 1)
        return bins.real();
    ArrayXf signal;
    realInverseFft(plans_, signal, bins, static_cast<int>(length));
    return signal;
}

ArrayXcf AnyLengthFft::complexInverse(const ArrayXcf& spectrum) {
    if (spectrum.size() == 1)
        return spectrum;
    ArrayXcf signal(spectrum.size());
    // Eigen's inverse applies the scale of one over the length by default.
    if (isPowerOfTwo(spectrum.size()))
        complexFft(plans_, signal, spectrum);
    else
        Eigen::FFT<float>().inv(signal.data(), spectrum.data(), spectrum.size());
    return signal;
}

} // namespace ZelvoWmxEigen::wmxEigen
