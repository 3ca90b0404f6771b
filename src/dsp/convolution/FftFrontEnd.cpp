/*
 * Fits Eigen arrays to the transform length by cutting or zero-padding, then runs them through the
 * plan cache. The real transforms work on the bins from DC to Nyquist, and the cache's
 * kHalfSpectrum flag decides whether callers see those or the full spectrum.
 */
#include "dsp/convolution/FftFrontEnd.h"

#include <algorithm>

namespace {

template <class Array>
Array resized(const Array& values, Eigen::Index length) {
    Array result = Array::Zero(length);
    const Eigen::Index kept = std::min(length, values.size());
    result.head(kept) = values.head(kept);
    return result;
}

/// Keeps the positive and negative frequencies that both lengths have. The Nyquist bin of the shorter one
/// stands for two bins of the longer one.
Eigen::ArrayXcf resizedAboutMiddle(const Eigen::ArrayXcf& spectrum, Eigen::Index length) {
    if (length == spectrum.size())
        return spectrum;
    Eigen::ArrayXcf result = Eigen::ArrayXcf::Zero(length);
    const Eigen::Index shorter = std::min(length, spectrum.size());
    // Of 8 bins, 0 to 3 are copied from the front and 3 negative ones from the back, which leaves
    // bin 4; of 5 bins, 3 and 2 leave none.
    const Eigen::Index negative = (shorter - 1) / 2;
    result.head((shorter + 1) / 2) = spectrum.head((shorter + 1) / 2);
    result.tail(negative) = spectrum.tail(negative);
    if (shorter > 0 && shorter % 2 == 0) {
        const Eigen::Index nyquist = shorter / 2;
        // Cutting 8 bins to 4 averages bins 2 and 6 into bin 2. Padding 4 to 8 puts half of bin 2
        // into each of bins 2 and 6.
        if (length == shorter)
            result[nyquist] = 0.5f * (spectrum[nyquist] + spectrum[spectrum.size() - nyquist]);
        else
            result[nyquist] = result[length - nyquist] = 0.5f * spectrum[nyquist];
    }
    return result;
}

} // namespace

void realFft(FftPlanCache& fft, Eigen::ArrayXcf& spectrum, const Eigen::ArrayXf& signal, int n) {
    if (n < 1)
        n = static_cast<int>(signal.size());
    const int numBins = n / 2 + 1;
    spectrum.resize(fft.hasFlag(FftPlanCache::kHalfSpectrum) ? numBins : n);
    fft.forwardReal(spectrum.data(), resized(signal, n).data(), n);
    // Fills the negative frequencies by conjugate symmetry: for n = 8, bins 5 to 7 come from 3 to
    // 1. A half spectrum ends before this loop.
    for (Eigen::Index k = numBins; k < spectrum.size(); ++k)
        spectrum[k] = std::conj(spectrum[n - k]);
}

void realInverseFft(FftPlanCache& fft, Eigen::ArrayXf& signal, const Eigen::ArrayXcf& spectrum, int n) {
    if (n < 1) {
        const auto numBins = static_cast<int>(spectrum.size());
        // Five half-spectrum bins give 8 samples, as do 8 full bins, of which the resizing below
        // keeps the first 5.
        n = fft.hasFlag(FftPlanCache::kHalfSpectrum) ? 2 * std::max(numBins - 1, 0) : numBins;
    }
    signal.resize(n);
    fft.inverseReal(signal.data(), resized(spectrum, n / 2 + 1).data(), n);
}

void complexFft(FftPlanCache& fft, Eigen::ArrayXcf& signal, const Eigen::ArrayXcf& spectrum, int n) {
    if (n < 1)
        n = static_cast<int>(spectrum.size());
    // Copied before signal is resized, so both arguments may be the same array.
    const Eigen::ArrayXcf bins = resizedAboutMiddle(spectrum, n);
    signal.resize(n);
    runCachedComplexFft(fft, signal.data(), bins.data(), n);
}
