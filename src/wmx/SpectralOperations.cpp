/*
 * Takes signals to the frequency domain, changes the spectrum there and transforms back.
 * Convolution and deconvolution share one routine and differ only in how they combine bins. The
 * two minimum-phase designs both work on log magnitudes: one keeps the causal half of the
 * cepstrum, the other gets its phase from `analyticSignal`. The power spectra end in dB and add or
 * impose a small floor first, so that silence stays finite.
 */
#include "wmx/SpectralOperations.h"

#include "wmx/AnyLengthFft.h"
#include "wmx/Levels.h"
#include "wmx/Smoothing.h"
#include "wmx/sizing/ArraySizing.h"

#include <complex>
#include <functional>
#include <limits>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayXcf;
using Eigen::ArrayXf;
using Eigen::Index;
using Complex = std::complex<float>;

template <typename Combine>
ArrayXf combineSpectra(const ArrayXf& a, const ArrayXf& b, Combine combine) {
    if (a.size() == 0 || b.size() == 0)
        return {};
    // The transform has to hold this many samples, or the end of a convolution would wrap round
    // onto its beginning.
    const Index resultLength = a.size() + b.size() - 1;
    const Index length = transformLength(resultLength);
    AnyLengthFft fft;
    const ArrayXcf combined = fft.halfSpectrum(a, length).binaryExpr(fft.halfSpectrum(b, length), combine);
    return fft.realInverse(combined, length).head(resultLength);
}

ArrayXcf exponential(const ArrayXcf& values) {
    return values.unaryExpr([](Complex value) { return std::exp(value); });
}

} // namespace

ArrayXf convolve(const ArrayXf& a, const ArrayXf& b) {
    return combineSpectra(a, b, std::multiplies<Complex>());
}

ArrayXf deconvolve(const ArrayXf& a, const ArrayXf& b) {
    return combineSpectra(a, b, std::divides<Complex>());
}

ArrayXcf analyticSignal(const ArrayXf& signal) {
    const Index length = signal.size();
    if (length == 0)
        return {};
    AnyLengthFft fft;
    // The positive frequencies take over the negative ones' share; 0 Hz and Nyquist have no partner.
    ArrayXcf spectrum = copyZeroPadded(fft.halfSpectrum(signal, length), length);
    // For 8 samples this doubles bins 1 to 3 and leaves Nyquist at bin 4 alone. For 7 samples it
    // is again bins 1 to 3, and there is no Nyquist bin.
    spectrum.segment(1, (length - 1) / 2) *= 2.0f;
    return fft.complexInverse(spectrum);
}

ArrayXf minimumPhase(const ArrayXf& taps, float magnitudeOffset) {
    constexpr int64_t kPadding = 16; // Keeps the cepstrum from aliasing.
    if (taps.size() == 0)
        return {};
    const Index length = transformLength(kPadding * taps.size());
    AnyLengthFft fft;
    const ArrayXcf logMagnitudes = fft.halfSpectrum(taps, length).unaryExpr([=](Complex bin) {
        return Complex(std::log(std::abs(bin) + magnitudeOffset));
    });

    // Folding would double the causal half of the cepstrum. Not doubling it takes the square root.
    ArrayXf cepstrum = fft.realInverse(logMagnitudes, length).head(length / 2 - 1);
    cepstrum[0] *= 0.5f;
    return fft.realInverse(exponential(fft.halfSpectrum(cepstrum, length)), length).head(taps.size() / 2 + 1);
}

ArrayXf minimumPhaseFromMagnitudes(const ArrayXf& magnitudes) {
    const Index count = magnitudes.size();
    if (count < 2)
        return {};
    ArrayXf logSpectrum(2 * count - 2);
    logSpectrum.head(count) = magnitudes.unaryExpr([](float magnitude) { return std::log(magnitude); });
    // Mirrors the inner bins to make the full, even spectrum: five magnitudes give eight values,
    // the last three being bins 3, 2 and 1. The real part of the analytic signal is this log
    // magnitude itself, so its exponential restores the magnitude while the conjugated imaginary
    // part sets the phase.
    logSpectrum.tail(count - 2) = logSpectrum.segment(1, count - 2).reverse();
    // The minimum phase is minus the Hilbert transform of the log magnitude.
    return AnyLengthFft().complexInverse(exponential(analyticSignal(logSpectrum).conjugate())).real();
}

ArrayXf powerSpectrumDb(const ArrayXf& signal) {
    constexpr float kPowerOffset = 1e-12f;
    if (signal.size() == 0)
        return {};
    return powerToDb(AnyLengthFft().powers(signal, transformLength(int64_t{2} * signal.size())) +
                     kPowerOffset);
}

ArrayXf averagePowerSpectrumDb(const std::vector<ArrayXf>& signals, float fraction, int paddingFactor) {
    if (signals.empty() || signals.front().size() == 0 || paddingFactor < 1)
        return {};
    const Index length = transformLength(int64_t{paddingFactor} * signals.front().size());
    const ArrayXf powers = smoothFractionalOctaveFast(AnyLengthFft().meanPowers(signals, length), fraction);
    // The floor follows the smoothing because its cubics can dip below zero, where a logarithm has
    // no real value.
    return powerToDb(powers.max(std::numeric_limits<float>::epsilon()));
}

} // namespace ZelvoWmxEigen::wmxEigen
