/*
 * Finds the peak and onset of an impulse response, compares its early and late energy, cuts a
 * window around its energy peak, and runs an IIR filter. The onset search scales its threshold by
 * the peak, and the clarity measure counts its boundary from that onset, then sums the squares of
 * a low-passed copy. The window is placed by smoothing the squared response with a triangle and
 * working back from the smoothed peak. Nothing is kept between calls.
 */
#include "wmx/ImpulseResponse.h"

#include "wmx/FrequencyGrids.h"
#include "wmx/IirDesign.h"
#include "wmx/SpectralOperations.h"
#include "wmx/sizing/ArraySizing.h"

#include <algorithm>
#include <cmath>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayXd;
using Eigen::ArrayXf;
using Eigen::Index;

/// Rises from 0 to 1 at `apex`, and falls to reach 0 just past the end.
ArrayXf triangle(int length, int apex) {
    ArrayXf weights(checkedSize(length));
    // For length 4 and apex 2 the weights are 0, 0.5, 1, 0.5. An apex of 0 skips the rising
    // branch, so nothing is divided by it.
    for (int i = 0; i < length; ++i)
        weights[i] = i < apex ? static_cast<float>(i) / static_cast<float>(apex)
                              : static_cast<float>(length - i) / static_cast<float>(length - apex);
    return weights;
}

ArrayXd paddedAndDivided(const ArrayXd& coefficients, Index length, double divisor) {
    ArrayXd result = ArrayXd::Zero(length);
    // `length` must be at least the coefficient count, or the head would not fit.
    result.head(coefficients.size()) = coefficients / divisor;
    return result;
}

} // namespace

int peakIndex(const ArrayXf& response) {
    int peak = 0;
    for (int i = 1; i < response.size(); ++i)
        if (std::abs(response[i]) > std::abs(response[peak]))
            peak = i;
    return peak;
}

int onsetIndex(const ArrayXf& response, float threshold) {
    if (response.size() == 0 || !(threshold >= 0.001 && threshold <= 1))
        return -1;
    const int peak = peakIndex(response);
    const float level = threshold * std::abs(response[peak]);
    // The peak itself reaches the level, because the threshold is at most 1, so the search can
    // stop before it.
    for (int i = 0; i < peak; ++i)
        if (std::abs(response[i]) >= level)
            return i;
    return peak;
}

float clarityDb(const ArrayXf& response, float boundaryMs, int sampleRate) {
    constexpr float kUnusable = -1;
    constexpr float kOnsetThreshold = 0.1f;
    constexpr int kSamplesBeforeOnset = 50;
    constexpr int kLowPassOrder = 4;
    constexpr double kLowPassHz = 15000;

    ArrayXd b, a;
    if (response.size() == 0 ||
        !designButterworth(b, a, kLowPassOrder, kLowPassHz / (sampleRate * 0.5), BandType::LowPass))
        return kUnusable;

    const int onset = onsetIndex(response, kOnsetThreshold);
    // An onset at 120 starts the sum at 70, one at 30 starts it at 1.
    const Index start = std::max(onset - kSamplesBeforeOnset, 1); // Sample 0 never counts.
    // At 48 kHz, 80 ms after an onset at 100 is 3840 + 100 = 3940.
    const float boundary = static_cast<float>(sampleRate) * boundaryMs / 1000 + static_cast<float>(onset);
    const Index end = floorIndex(boundary, response.size() + 1);
    if (end <= start || end > response.size())
        return kUnusable;

    const ArrayXd energy = filterSignal(b, a, response.cast<double>()).square();
    const double ratio = energy.segment(start, end - start).sum() / energy.tail(energy.size() - end).sum();
    // Silence gives 0 / 0, which is NaN.
    return std::isnan(ratio) ? kUnusable : static_cast<float>(10 * std::log10(ratio));
}

ArrayXf extractAroundPeak(const ArrayXf& response, int length, float peakFraction, int* start, int maxStart) {
    const auto apex = static_cast<int>(floorIndex(static_cast<float>(length) * peakFraction, length));
    // The convolution peaks `apex` samples after the energy does, and the window opens `apex` before that.
    const int smoothedPeak = peakIndex(convolve(response.square(), triangle(length, apex)));
    const int lastStart = std::max(static_cast<int>(response.size()) - length, 0);
    // With apex 250, a lone spike at 600 peaks at 850 once smoothed; the window then starts at 350
    // and holds the spike at 250.
    int first = std::clamp(smoothedPeak - 2 * apex, 0, lastStart);
    if (maxStart > 0)
        first = std::min(first, maxStart);
    if (start != nullptr)
        *start = first;
    return copyZeroPadded(ArrayXf(response.tail(response.size() - first)), length);
}

ArrayXd filterSignal(const ArrayXd& b, const ArrayXd& a, const ArrayXd& signal) {
    if (a.size() == 0 || a[0] == 0)
        return {};
    const Index length = std::max(b.size(), a.size());
    // Equal lengths let one loop serve both sets of coefficients.
    const ArrayXd forward = paddedAndDivided(b, length, a[0]);
    const ArrayXd feedback = paddedAndDivided(a, length, a[0]);

    ArrayXd state = ArrayXd::Zero(length); // The last one stays 0.
    ArrayXd output(signal.size());
    for (Index i = 0; i < signal.size(); ++i) {
        output[i] = forward[0] * signal[i] + state[0];
        // `k` must rise: each step reads state[k] before the next one overwrites it.
        for (Index k = 1; k < length; ++k)
            state[k - 1] = forward[k] * signal[i] + state[k] - feedback[k] * output[i];
    }
    return output;
}

} // namespace ZelvoWmxEigen::wmxEigen
