/*
 * Turns biquad cascades into FIR taps by recording how they answer an impulse. Two designs send it
 * through the whole container; the centred one runs the cascades one by one, because some must run
 * backwards in time. Each design commits the coefficients before it filters, takes the wanted
 * length and fades the cut ends with a Taper.
 */
#include "effects/brontavox/eq/CascadeFir.h"

#include "dsp/biquad/FiltersContainer.h"
#include "dsp/convolution/FftFrontEnd.h"
#include "wmx/sizing/ArraySizing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace zelvo {
namespace {

using ZelvoWmxEigen::wmxEigen::copyZeroPadded;
using ZelvoWmxEigen::wmxEigen::nextPowerOfTwo;

/// The two halves of a Hann window, for the ends of an FIR of the given length.
class Taper {
public:
    // The divisor is the window's size, so it starts at exactly 0 but ends just above. A length of
    // 64 gives 33 points and fades of 17 taps; from 2048 up it stays at 1025 points and fades of
    // 513.
    explicit Taper(int firLength) : window_(static_cast<size_t>(std::min(firLength / 2, kLongest) + 1)) {
        const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(window_.size());
        for (size_t k = 0; k < window_.size(); ++k)
            window_[k] = 0.5f - 0.5f * std::cos(step * static_cast<float>(k));
    }

    void fadeIn(std::span<float> samples) const {
        multiply(samples.first(halfLength()), std::span(window_).first(halfLength()));
    }

    void fadeOut(std::span<float> samples) const {
        multiply(samples.last(halfLength()), std::span(window_).last(halfLength()));
    }

private:
    static constexpr int kLongest = 1024;

    size_t halfLength() const { return (window_.size() + 1) / 2; }

    static void multiply(std::span<float> samples, std::span<const float> gains) {
        std::ranges::transform(samples, gains, samples.begin(), std::multiplies{});
    }

    std::vector<float> window_;
};

void writeImpulseResponse(FiltersContainer& filters, float* samples, int length) {
    std::fill_n(samples, length, 0.0f);
    samples[0] = 1.0f;
    filters.commitCoefficients();
    filters.process(&samples, 1, length);
}

/// The causal half of the real cepstrum describes a filter with the square root of the magnitude. Its power
/// spectrum is the magnitude itself. The result wraps round: negative times lie at its end.
Eigen::ArrayXf withoutPhase(const Eigen::ArrayXf& response) {
    // Keeps the logarithm finite where the magnitude is zero.
    constexpr float kMagnitudeFloor = 1e-6f;
    FftPlanCache fft(FftPlanCache::kHalfSpectrum);
    Eigen::ArrayXcf spectrum;
    realFft(fft, spectrum, response);

    Eigen::ArrayXf cepstrum;
    spectrum = (spectrum.abs2().sqrt() + kMagnitudeFloor).log().cast<std::complex<float>>();
    realInverseFft(fft, cepstrum, spectrum);
    // With the first coefficient halved and the negative times dropped, the real part of the
    // spectrum is half the log magnitude. Doubling it before the exponential gives the magnitude
    // back.
    cepstrum[0] *= 0.5f;
    const Eigen::ArrayXf causalHalf = cepstrum.head(cepstrum.size() / 2 - 1);
    realFft(fft, spectrum, copyZeroPadded(causalHalf, cepstrum.size()));

    Eigen::ArrayXf result;
    const Eigen::ArrayXf power = (2.0f * spectrum.real()).exp();
    realInverseFft(fft, result, power.cast<std::complex<float>>());
    return result;
}

/// As the container would run them, flat beyond the series bound.
void runCascades(FiltersContainer& filters, bool reversed, std::span<float> samples) {
    // Beyond the bound neither pass changes the samples, so the impulse stays an impulse.
    if (!filters.isWithinBound())
        return;
    float* const channel = samples.data();
    for (int i = 0; i < filters.getNumCascades(); ++i)
        if (BiquadsCascade& cascade = filters.getCascade(i);
            (cascade.getType() == FilterType::ReversedAllPass) == reversed)
            cascade.process(&channel, 1, static_cast<int>(samples.size()));
}

} // namespace

Fir designZeroPhaseFir(FiltersContainer& filters, int length, double sampleRate) {
    constexpr double kAnalysisSeconds = 4.0;
    // At 48 kHz four seconds are 192000 samples, rounded up to 262144.
    const auto analysed = static_cast<uint32_t>(std::max<double>(sampleRate * kAnalysisSeconds, length));
    Eigen::ArrayXf response(nextPowerOfTwo(analysed));
    writeImpulseResponse(filters, response.data(), static_cast<int>(response.size()));
    const Eigen::ArrayXf wrapped = withoutPhase(response);

    // With 64 taps the centre is 31: the last 31 wrapped samples come first, then samples 0 to 31.
    // Time zero lands on tap 31, and tap 63 stays zero.
    const int centre = (length - 2) / 2;
    Fir fir{std::vector<float>(static_cast<size_t>(length)), centre};
    const auto middle = std::copy(wrapped.end() - centre, wrapped.end(), fir.taps.begin());
    std::copy_n(wrapped.begin(), centre + 1, middle);
    const Taper taper(length);
    taper.fadeIn(fir.taps);
    taper.fadeOut(fir.taps);
    return fir;
}

Fir designTruncatedFir(FiltersContainer& filters, int length) {
    Fir fir{std::vector<float>(static_cast<size_t>(length)), 0};
    writeImpulseResponse(filters, fir.taps.data(), length);
    // Only the tail is faded, since a fade-in would remove the onset at tap 0.
    Taper(length).fadeOut(fir.taps);
    return fir;
}

Fir designCentredFir(FiltersContainer& filters, int length) {
    constexpr size_t kMiddle = 16384;
    const Taper taper(length);
    std::vector<float> response(2 * kMiddle);
    response[kMiddle] = 1.0f;
    filters.commitCoefficients();
    runCascades(filters, true, response);
    // This tail becomes the beginning after the reversal, so the fade keeps an abrupt edge out of
    // the second pass.
    taper.fadeOut(response);
    std::ranges::reverse(response);
    runCascades(filters, false, response);

    // The reversal moves the impulse from 16384 to 16383. With 64 taps the cut starts at 16352, so
    // the impulse lands on tap 31 while the stated delay is 32.
    const auto first = response.begin() + kMiddle - length / 2;
    Fir fir{{first, first + length}, length / 2};
    taper.fadeIn(fir.taps);
    taper.fadeOut(fir.taps);
    return fir;
}

} // namespace zelvo
