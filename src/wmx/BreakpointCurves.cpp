/*
 * Builds a default curve for a band, looks curves up on a logarithmic frequency axis and carries
 * spectra from one grid to another. The lookup at one frequency fills whole linear grids, and such
 * a grid is what gets smoothed and blended into a spectrum. No state is kept between calls, and
 * the only argument ever changed is the curve being blended.
 */
#include "wmx/BreakpointCurves.h"

#include "wmx/FrequencyGrids.h"
#include "wmx/Interpolators.h"
#include "wmx/Levels.h"
#include "wmx/Smoothing.h"
#include "wmx/sizing/ArraySizing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayX2f;
using Eigen::ArrayXf;
using Eigen::Index;

constexpr float kDefaultTiltDbPerOctave = -0.5f;

/// 0 at both edges and on the default tilt at the frequencies between.
ArrayX2f anchoredTilt(float lowHz, std::initializer_list<float> betweenHz, float highHz) {
    ArrayX2f curve(std::ssize(betweenHz) + 2, 2);
    Index row = 0;
    curve.row(row++) << lowHz, 0;
    for (float frequencyHz : betweenHz)
        curve.row(row++) << frequencyHz, tiltDb(frequencyHz, kDefaultTiltDbPerOctave);
    curve.row(row) << highHz, 0;
    return curve;
}

} // namespace

ArrayX2f bandBreakpoints(const ArrayX2f& band) {
    constexpr float kEdgeDb = -3;
    if (band.rows() != 1)
        return {};
    const float lowHz = band(0, 0);
    const float highHz = band(0, 1);
    // The tilt starts a tenth above the meeting point. Where the tilt at the lower edge is below
    // about -6.4 dB, that would no longer lie above the edge, so 1.15 times the edge takes over
    // and the rows keep rising.
    const float pastRollOffHz = 1.1f * rollOffMeetsTiltHz(lowHz, kEdgeDb, kDefaultTiltDbPerOctave);
    const float startHz = pastRollOffHz > lowHz ? pastRollOffHz : 1.15f * lowHz;
    const float endHz = 0.8f * highHz;
    if (startHz < endHz)
        return anchoredTilt(lowHz, {startHz, std::sqrt(startHz * endHz), endHz}, highHz);
    // Too narrow for three points: for 100 to 140 Hz with a start at 115 Hz, the end would be 112
    // Hz, so a single point goes to the geometric mean, about 118 Hz.
    return anchoredTilt(lowHz, {std::sqrt(lowHz * highHz)}, highHz);
}

float rollOffMeetsTiltHz(float edgeHz, float edgeDb, float tiltDbPerOctave) {
    constexpr float kRollOffDbPerOctave = 24;
    const float gapDb = tiltDb(edgeHz, tiltDbPerOctave) - edgeDb;
    // The two lines close in by 24 minus the tilt per octave: a gap of 3 dB at a tilt of -0.5
    // takes 3 / 24.5 = 0.12 octaves, a factor of 1.09.
    return edgeHz * std::exp2(gapDb / (kRollOffDbPerOctave - tiltDbPerOctave));
}

float curveAt(const ArrayX2f& curve, float frequencyHz) {
    const auto frequencies = curve.col(0);
    const auto values = curve.col(1);
    // The first breakpoint strictly above the frequency. Repeated frequencies therefore never
    // bound a segment, which would make the divisor below zero, and 0 Hz returns before any
    // logarithm is taken.
    const Index above =
        std::upper_bound(frequencies.begin(), frequencies.end(), frequencyHz) - frequencies.begin();
    if (above == 0)
        return values[0];
    const Index below = above - 1;
    if (above == curve.rows())
        return values[below];
    const float position =
        std::log(frequencyHz / frequencies[below]) / std::log(frequencies[above] / frequencies[below]);
    return values[below] + (values[above] - values[below]) * position;
}

ArrayXf curveOnLinearGrid(const ArrayX2f& curve, int binCount, double sampleRate) {
    if (binCount < 1 || curve.rows() == 0)
        return {};
    ArrayXf values(binCount);
    for (int bin = 0; bin < binCount; ++bin)
        values[bin] = curveAt(curve, static_cast<float>(sampleRate / 2 * bin / binCount));
    return values;
}

ArrayXf blendCurveIntoSpectrum(const ArrayXf& spectrum, ArrayX2f& curve, double sampleRate) {
    const auto count = static_cast<int>(spectrum.size());
    if (count == 0 || curve.rows() == 0)
        return spectrum;
    // Inverts the bin spacing of `curveOnLinearGrid`, so it must run before the curve is sampled.
    // With 8 bins at 48 kHz, a curve from 6 to 15 kHz ties to bins 2 and 5; bins 2 to 4 then come
    // from the curve and the rest from the spectrum.
    const auto tieToSpectrum = [&](Index row) {
        const Index bin = floorIndex(curve(row, 0) / (sampleRate / 2) * count, count - 1);
        curve(row, 1) = spectrum[bin];
        return bin;
    };
    const Index lowBin = tieToSpectrum(0);
    const Index highBin = tieToSpectrum(curve.rows() - 1);

    ArrayXf blended = smoothFractionalOctaveFast(curveOnLinearGrid(curve, count, sampleRate), 0.5f);
    blended.head(lowBin) = spectrum.head(lowBin);
    blended.tail(count - highBin) = spectrum.tail(count - highBin);
    return blended;
}

ArrayXf extendSpectrumToRate(const ArrayXf& spectrum, double fromRate, double toRate) {
    if (spectrum.size() == 0)
        return {};
    const Index lastBin = spectrum.size() - 1;
    // Scales the intervals, not the bins: 5 bins going from 48 to 96 kHz become 4 · 2 + 1 = 9.
    const auto count = static_cast<Index>(1 + static_cast<double>(lastBin) * toRate / fromRate);
    ArrayXf extended(checkedSize(count));
    for (Index bin = 0; bin < count; ++bin)
        extended[bin] = spectrum[std::min(bin, lastBin)];
    return extended;
}

ArrayXf resampleSpectrum(const ArrayXf& spectrum, double span, int count) {
    if (spectrum.size() == 1)
        return ArrayXf::Constant(checkedSize(count), spectrum[0]);
    const auto end = static_cast<float>(span);
    return evaluatePchip(linearFrequencies(spectrum.size(), end), spectrum, linearFrequencies(count, end));
}

} // namespace ZelvoWmxEigen::wmxEigen
