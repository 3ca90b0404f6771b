/*
 * Designs a filter by way of its square. A minimum-phase factor is sampled from the curve,
 * shortened and convolved with its own mirror image, which gives symmetric taps; the minimum-phase
 * design then factors those taps again.
 */
#include "wmx/FirDesign.h"

#include "wmx/AnyLengthFft.h"
#include "wmx/BreakpointCurves.h"
#include "wmx/FrequencyGrids.h"
#include "wmx/Levels.h"
#include "wmx/Smoothing.h"
#include "wmx/SpectralOperations.h"
#include "wmx/Windows.h"

#include <cmath>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayXf;
using Eigen::Index;

/// The curve's magnitude on the bins of a transform, from 0 Hz to the Nyquist frequency.
ArrayXf sampleMagnitudes(const Eigen::ArrayX2f& curve, Index length, double sampleRate) {
    const ArrayXf frequenciesHz = linearFrequencies(length / 2 + 1, static_cast<float>(sampleRate / 2));
    return dbToAmplitude(
        frequenciesHz.unaryExpr([&](float frequencyHz) { return curveAt(curve, frequencyHz); }));
}

} // namespace

ArrayXf designLinearPhaseFir(const Eigen::ArrayX2f& curve, int order, double sampleRate) {
    if (curve.rows() == 0 || order < 1)
        return {};
    const ArrayXf magnitudes = sampleMagnitudes(curve, transformLength(int64_t{2} * order), sampleRate);
    ArrayXf factor = minimumPhaseFromMagnitudes(smoothMagnitudes(magnitudes, 0.5f)).head(order + 1);
    const Index fadeLength = order / 2;
    // Only the falling half of the window is used: for order 4, the last 2 of 5 taps are faded.
    // Order 1 has nothing to fade.
    factor.tail(fadeLength) *= hannWindow(2 * fadeLength).tail(fadeLength);

    // A factor [a, b] gives [ab, a² + b², ab]. Averaging with the reverse then removes any
    // asymmetry from rounding.
    const ArrayXf taps = convolve(factor, factor.reverse());
    return 0.5f * (taps + taps.reverse());
}

ArrayXf designMinimumPhaseFir(const Eigen::ArrayX2f& curve, int order, double sampleRate) {
    constexpr float kOffsetOfPeak = 1e-4f;
    const ArrayXf taps = designLinearPhaseFir(curve, order, sampleRate);
    if (taps.size() == 0)
        return {};
    // Leaves out the last tap for the peak estimate alone; the factorisation gets them all.
    const Index evenLength = taps.size() - 1;
    const float peakPower =
        AnyLengthFft().powers(taps.head(evenLength), transformLength(evenLength)).maxCoeff();
    // The taps carry the squared magnitude. A curve peaking at 2 gives a peak of 4 and an offset
    // of 0.0004, whose root, 0.02, is 40 dB below 2.
    return minimumPhase(taps, kOffsetOfPeak * std::sqrt(peakPower));
}

} // namespace ZelvoWmxEigen::wmxEigen
