/// The test that every filter from outside must pass: that no input within full scale can take its output out
/// of float's range. FIR taps are bounded by their gain, recursive sections by their poles and numerators.
/// A section's gain is only bounded by float itself (see `is_bounded_section`).
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

namespace zdsp {

/// The most that an FIR filter, or a section's numerator, may amplify anything: 2^20, or 120 dB.
///
/// An FIR of taps h turns |x| <= 1 into |y| <= sum |h|, which is reached by the input sign(h) played
/// backwards, so that sum is the gain to bound. Its FFT form holds at most N times as much in the spectrum
/// of a block of N <= 2^13 samples. Five filters of this gain in one chain, then, stay below
/// 2^(5 * 20 + 13) = 2^113, which leaves 2^15 of float's 2^128 for every gain stage around them. A real
/// correction filter or band split stays far below: one that would boost by 120 dB is a broken file.
inline constexpr double k_max_filter_gain = 1 << 20;

/// Sum |value|, in double so that no sum of floats overflows. Infinite or NaN when a value is.
inline double absolute_sum(std::span<const float> values) {
    double sum = 0.0;
    for (const float value : values)
        sum += std::fabs(value);
    return sum;
}

/// Whether a sum of absolute values, or of absolute gains, is within the bound; false for NaN.
inline bool is_bounded_gain(double absolute_sum) {
    return absolute_sum <= k_max_filter_gain;
}

/// Taps that are finite and together within the bound.
inline bool is_bounded_fir(std::span<const float> taps) {
    return is_bounded_gain(absolute_sum(taps));
}

/// Whether 1 + a1 z^-1 + a2 z^-2 has both roots strictly inside the unit circle: the stability triangle
/// |a2| < 1 and |a1| < 1 + a2. False for any value that is not finite.
inline bool has_stable_poles(double a1, double a2) {
    return std::fabs(a2) < 1.0 && std::fabs(a1) < 1.0 + a2;
}

/// A second-order section (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) that is stable and whose
/// numerator is finite and within the bound. Its gain is then finite however close its poles lie to the
/// circle, but not within 2^20: the poles' part amplifies by at most 1 / ((1 - |p1|)(1 - |p2|)), and
/// float's resolution keeps that to about 2^50 (complex poles have |p|^2 = a2 <= 1 - 2^-24), so a section
/// amplifies by about 2^70 at most, and a cascade of them is not bounded by this test. No real design comes
/// near: a resonance of Q 30 at 5 Hz and 192 kHz has poles 2^-18.5 inside the circle. What a section rings
/// with stays the business of whoever designed it.
inline bool is_bounded_section(float b0, float b1, float b2, float a1, float a2) {
    const float numerator[] = {b0, b1, b2};
    return has_stable_poles(a1, a2) && is_bounded_fir(numerator);
}

} // namespace zdsp
