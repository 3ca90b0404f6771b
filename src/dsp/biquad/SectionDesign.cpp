/*
 * Computes the coefficients of one second-order section, and the response and peak gain of given
 * ones. Most designs write a numerator and a denominator in powers of the delay and let
 * `normalised` scale them; Butterworth and Bessel sections instead start from an analogue pole.
 * Nothing here keeps state, so a longer filter takes one call for each section index.
 */
#include "dsp/biquad/SectionDesign.h"

#include "zdsp/core/filter_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zelvo {
namespace {

using Complex = std::complex<double>;
using Polynomial = std::array<double, 3>;
using std::numbers::pi;

constexpr double kHighestCornerOverRate = 0.49;
/// Steep shelves would need a negative value, and zero puts the poles on the unit circle.
constexpr double kLeastShelfDampingSquared = 0.0025;

/// A high-pass or high shelf is the low one with z replaced by -z.
constexpr double kLow = 1.0;
constexpr double kHigh = -1.0;

/// One root of each conjugate pair, phase-normalised, for the orders 2, 4, 6, 8 and 10.
constexpr Complex kBesselRoots[kMaxBesselSections][kMaxBesselSections] = {
    {{-0.866025403784439, 0.5}},
    {{-0.657211171671883, -0.830161435004873}, {-0.904758796788245, -0.270918733003875}},
    {{-0.909390683, -0.1856964397}, {-0.7996541858, -0.5621717347}, {-0.5385526817, -0.9616876882}},
    {{-0.9096831547, -0.1412437977},
     {-0.8473250802, -0.4259017538},
     {-0.7111381808, -0.7186517314},
     {-0.4621740413, -1.0343886811}},
    {{-0.9091347321, -0.1139583137},
     {-0.8688459641, -0.3430008234},
     {-0.7837694413, -0.5759147538},
     {-0.6417513867, -0.8175836167},
     {-0.4083220733, -1.0812748428}}};

/// In radians a sample.
double angleOf(Corner corner) {
    // The cap keeps the angle short of pi, where the sine vanishes and the tangent of half the
    // angle blows up. A corner of 20 kHz at a rate of 32 kHz is held at 15.68 kHz.
    return 2.0 * pi * std::min(corner.frequencyHz / corner.sampleRate, kHighestCornerOverRate);
}

double rootGainOf(double gainDb) {
    // The square root of the linear gain, hence 40 and not 20: 12 dB gives about 2, and the
    // designs apply it twice to reach about 4.
    return std::pow(10.0, gainDb / 40.0);
}

// Divides by `a[0]` and flips the feedback signs: a = {2, -1, 0.5} gives c1 = 0.5 and c2 = -0.25.
SectionCoefficients normalised(const Polynomial& b, const Polynomial& a) {
    const auto scaled = [&](double value) { return static_cast<float>(value / a[0]); };
    return {scaled(b[0]), scaled(b[1]), scaled(b[2]), scaled(-a[1]), scaled(-a[2])};
}

/// 1 + alpha, -2 cos w, 1 - alpha: a pair of roots near the angle w, damped by alpha.
Polynomial resonance(double angle, double alpha) {
    return {1.0 + alpha, -2.0 * std::cos(angle), 1.0 - alpha};
}

double alphaOf(double angle, double q) {
    return std::sin(angle) / (2.0 * q);
}

SectionCoefficients designPass(Corner corner, double q, double gainDb, double side) {
    const double angle = angleOf(corner);
    // At 0 Hz the low-pass numerator sums to four edges, the denominator to 2 - 2 cos w, so their
    // ratio is the linear gain. The high-pass meets it at half the rate.
    const double edge = std::pow(10.0, gainDb / 20.0) * (1.0 - side * std::cos(angle)) / 2.0;
    return normalised({edge, side * 2.0 * edge, edge}, resonance(angle, alphaOf(angle, q)));
}

SectionCoefficients designShelf(Corner corner, double slope, double gainDb, double side) {
    const double angle = angleOf(corner);
    const double root = rootGainOf(gainDb);
    // Slope 1 gives 2 at any gain. Slope 20 at 36 dB gives about -5.7, whose square root would be
    // NaN, so the floor below applies.
    const double dampingSquared = (root + 1.0 / root) * (1.0 / slope - 1.0) + 2.0;
    const double damping =
        std::sin(angle) * std::sqrt(root * std::max(dampingSquared, kLeastShelfDampingSquared));
    const double cosine = side * std::cos(angle);
    const double above = root + 1.0;
    const double below = root - 1.0;
    // For the low shelf the ratio of the sums is root squared at 0 Hz, the full gain, and 1 at
    // half the rate.
    return normalised({root * (above - below * cosine + damping),
                       side * 2.0 * root * (below - above * cosine),
                       root * (above - below * cosine - damping)},
                      {above + below * cosine + damping, side * -2.0 * (below + above * cosine),
                       above + below * cosine - damping});
}

/// The bilinear transform of a prototype pole and its conjugate, with unit gain in the pass band.
SectionCoefficients designFromPole(Corner corner, Complex prototype, double side) {
    // The tangent offsets the frequency warping of the bilinear transform, so the corner lands
    // where asked. At a quarter of the rate it is 1.
    const Complex warped = std::tan(angleOf(corner) / 2.0) * prototype;
    const Complex pole = (1.0 + warped) / (1.0 - warped);
    // The gain is taken from the rounded feedback, which keeps it exact at low corners.
    const auto c1 = static_cast<float>(2.0 * pole.real());
    const auto c2 = static_cast<float>(-std::norm(pole));
    // Four edges equal the denominator at 0 Hz, or at half the rate for a high-pass, so the gain
    // there is 1. A second-order Butterworth low-pass at a quarter of the rate has c1 = 0, c2 =
    // -0.172 and an edge of 0.293.
    const double edge = (1.0 - side * c1 - c2) / 4.0;
    return normalised({edge, side * 2.0 * edge, edge}, {1.0, -c1, -c2});
}

Complex butterworthPole(int index, int count) {
    // The angles lie between pi / 2 and pi, so the poles are stable. Two sections get 112.5 and
    // 157.5 degrees; index 0 is the most resonant.
    return std::polar(1.0, (2.0 * (count + index) + 1.0) * pi / (4.0 * count));
}

} // namespace

Complex SectionCoefficients::responseAt(double frequencyHz, double sampleRate) const {
    const Complex delay = std::polar(1.0, -2.0 * pi * frequencyHz / sampleRate);
    return (double{b0} + delay * (double{b1} + delay * double{b2})) /
           (1.0 - delay * (double{c1} + delay * double{c2}));
}

double SectionCoefficients::peakGain() const {
    return zdsp::peak_section_gain(b0, b1, b2, -double{c1}, -double{c2});
}

SectionCoefficients designLowPass(Corner corner, double q, double gainDb) {
    return designPass(corner, q, gainDb, kLow);
}

SectionCoefficients designHighPass(Corner corner, double q, double gainDb) {
    return designPass(corner, q, gainDb, kHigh);
}

SectionCoefficients designPeaking(Corner corner, double q, double gainDb) {
    const double angle = angleOf(corner);
    const double root = rootGainOf(gainDb);
    // Very wide bands near half the rate would overflow, long after the section has become a plain gain.
    constexpr double kWidest = 100.0;
    // The quotient of angle and sine makes up for the bandwidth lost to warping. With q = 0.01 at
    // the highest corner the width would be about 1700, and `sinh` overflows a double beyond about
    // 710.
    const double width = std::min(std::numbers::ln2 / (2.0 * q) * angle / std::sin(angle), kWidest);
    const double alpha = std::sin(angle) * std::sinh(width);
    // At the centre only the alpha terms remain, and their ratio is root squared, the full gain.
    // At 0 dB both polynomials are equal and the section is flat.
    return normalised(resonance(angle, alpha * root), resonance(angle, alpha / root));
}

SectionCoefficients designLowShelf(Corner corner, double slope, double gainDb) {
    return designShelf(corner, slope, gainDb, kLow);
}

SectionCoefficients designHighShelf(Corner corner, double slope, double gainDb) {
    return designShelf(corner, slope, gainDb, kHigh);
}

SectionCoefficients designBandPass(Corner corner, double q) {
    const double angle = angleOf(corner);
    const double alpha = alphaOf(angle, q);
    return normalised({alpha, 0.0, -alpha}, resonance(angle, alpha));
}

SectionCoefficients designAllPass(Corner corner, double q) {
    const double angle = angleOf(corner);
    const double alpha = alphaOf(angle, q);
    // Negating alpha reverses the denominator's coefficients, which gives a magnitude of 1 at
    // every frequency and leaves only the phase to change.
    return normalised(resonance(angle, -alpha), resonance(angle, alpha));
}

SectionCoefficients designButterworthLowPass(Corner corner, int index, int count) {
    return designFromPole(corner, butterworthPole(index, count), kLow);
}

SectionCoefficients designButterworthHighPass(Corner corner, int index, int count) {
    return designFromPole(corner, butterworthPole(index, count), kHigh);
}

SectionCoefficients designBesselLowPass(Corner corner, int index, int count) {
    // Needs a count from 1 to `kMaxBesselSections` and an index below it, as the table is read
    // unchecked. The single root of order 2 has magnitude 1, so its reciprocal is its conjugate
    // and gives the same pair.
    return designFromPole(corner, 1.0 / kBesselRoots[count - 1][index], kLow);
}

} // namespace zelvo
