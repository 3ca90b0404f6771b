/*
 * Turns the difference between a wanted and a measured response into gains in dB, bends these
 * under a ceiling and realises them as minimum-phase taps, cut to length and faded out. One path
 * starts from impulse responses and gives one filter; the other starts from spectra in dB and
 * gives a filter per sample rate. Both limit in dB first and convert to amplitude afterwards,
 * since the knee is a distance in dB.
 */
#include "wmx/CorrectionFilter.h"

#include "wmx/AnyLengthFft.h"
#include "wmx/BreakpointCurves.h"
#include "wmx/FirDesign.h"
#include "wmx/Levels.h"
#include "wmx/Smoothing.h"
#include "wmx/SpectralOperations.h"
#include "wmx/Windows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayX2f;
using Eigen::ArrayXf;
using Eigen::Index;

constexpr float kKneeDb = 4;

// The circle has its centre at (kArcEnd, 1 - kRadius), which makes it tangent to both lines, so
// the slope has no jump at either end. With a ceiling of 6 and a knee of 4, values up to 2 pass
// unchanged, 6 becomes about 4.77, and 6 is reached from about 11.66 on. `knee` is a divisor and
// must be above 0.
float softLimited(float value, float ceiling, float knee) {
    // In knees from the start of the bend: the arc that touches both y = x at 0 and y = 1.
    constexpr float kArcEnd = 1 + std::numbers::sqrt2_v<float>;
    constexpr float kRadius = 1 + kArcEnd;
    const float x = (value - (ceiling - knee)) / knee;
    if (x <= 0)
        return value;
    if (x >= kArcEnd)
        return ceiling;
    return ceiling + knee * (std::sqrt(kRadius * kRadius - (x - kArcEnd) * (x - kArcEnd)) - kRadius);
}

/// The same number of bins, spanning the band of another sample rate.
ArrayXf carriedToRate(const ArrayXf& gains, double fromRate, double toRate) {
    if (toRate == fromRate)
        return gains;
    // The span passed here only sets the scale of two axes that share it, so the result doesn't
    // depend on its value.
    return resampleSpectrum(extendSpectrumToRate(gains, fromRate, toRate), fromRate,
                            static_cast<int>(gains.size()));
}

} // namespace

ArrayXf designCorrectionFilter(const Eigen::ArrayXXf& measurements, const ArrayX2f& targetCurve,
                               const ArrayX2f& limitCurve, float smoothingOctaves, float sampleRate,
                               int paddingFactor) {
    constexpr float kLongestFilterSeconds = 0.375f;
    constexpr float kTargetFilterSeconds = 0.25f;
    constexpr Index kFewestTaps = 4;

    const Index length = measurements.rows() * paddingFactor;
    // At 48 kHz the time limit is 18000 taps; 8192 rows with a padding factor of 2 allow only
    // 8192.
    const Index tapCount = std::min(static_cast<Index>(kLongestFilterSeconds * sampleRate), length / 2);
    if (tapCount < kFewestTaps || measurements.cols() == 0 || targetCurve.rows() == 0 ||
        limitCurve.rows() == 0)
        return {};

    AnyLengthFft fft;
    // Sends a curve through a real FIR design and reads back its response, so that target and
    // ceiling have the resolution of a finite filter. The shared `length` puts them on the same
    // bins as the measurement.
    const auto realisedDb = [&](const ArrayX2f& curve, int order) {
        return powerToDb(fft.powers(designMinimumPhaseFir(curve, order, sampleRate), length));
    };
    const ArrayXf measuredDb =
        powerToDb(smoothMagnitudes(fft.meanPowers(measurements.colwise(), length), smoothingOctaves));
    const ArrayXf targetDb = realisedDb(targetCurve, static_cast<int>(1 + kTargetFilterSeconds * sampleRate));
    const ArrayXf ceilingDb = realisedDb(limitCurve, static_cast<int>(measuredDb.size()));
    const ArrayXf gainsDb = softLimit(targetDb - measuredDb, ceilingDb, kKneeDb);
    return cutAndFadeOut(minimumPhaseFromMagnitudes(dbToAmplitude(gainsDb)), tapCount);
}

std::map<int, ArrayXf> designCorrectionFiltersPerRate(const ArrayXf& measuredDb, const ArrayXf& referenceDb,
                                                      const ArrayX2f& limitCurve, double sampleRate,
                                                      const std::vector<int>& rates, ArrayXf* predictedDb) {
    constexpr Index kMostTaps = 8192;
    const auto binCount = static_cast<int>(measuredDb.size());
    if (binCount < 2 || referenceDb.size() != binCount || limitCurve.rows() == 0)
        return {};

    const ArrayXf ceilingDb =
        smoothFractionalOctaveFast(curveOnLinearGrid(limitCurve, binCount, sampleRate), 0.5f);
    // Smoothing comes after limiting, so it also rounds what the limiter leaves; the prediction
    // below uses these final gains.
    const ArrayXf gainsDb =
        smoothFractionalOctaveFast(softLimit(referenceDb - measuredDb, ceilingDb, kKneeDb), 1.0f / 24);
    if (predictedDb != nullptr)
        *predictedDb = measuredDb + gainsDb;

    const ArrayXf gains = dbToAmplitude(gainsDb);
    std::map<int, ArrayXf> filters;
    for (int rate : rates) {
        // The gains keep their bin count at every rate, and so does the tap count: 4097 bins give
        // 8192 taps. A rate listed twice just overwrites its entry.
        const ArrayXf response = minimumPhaseFromMagnitudes(carriedToRate(gains, sampleRate, rate));
        filters[rate] = cutAndFadeOut(response, std::min(response.size(), kMostTaps));
    }
    return filters;
}

ArrayXf softLimit(const ArrayXf& values, const ArrayXf& ceilings, float knee) {
    const bool shared = ceilings.size() == 1;
    // This also catches an empty ceiling array, unless there are no values either.
    if (!shared && ceilings.size() != values.size())
        return ArrayXf::Zero(1);
    ArrayXf limited(values.size());
    for (Index i = 0; i < values.size(); ++i)
        limited[i] = softLimited(values[i], ceilings[shared ? 0 : i], knee);
    return limited;
}

Eigen::ArrayXi findIndices(const Eigen::ArrayX<bool>& mask) {
    Eigen::ArrayXi indices(mask.count());
    Index found = 0;
    for (int i = 0; i < mask.size(); ++i)
        if (mask[i])
            indices[found++] = i;
    return indices;
}

} // namespace ZelvoWmxEigen::wmxEigen
