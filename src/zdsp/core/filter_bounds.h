/// The test that every filter from outside must pass: that no input within full scale can take its output out
/// of float's range. FIR taps are bounded by their gain, recursive sections by their poles and numerators.
/// A section's gain is only bounded by float itself (see `is_bounded_section`); designed sections in series
/// are bounded together by their peak responses (see `k_max_series_gain`).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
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

/// The most that designed sections in series may amplify a sine together: the product of their peak
/// responses (`peak_section_gain`) is at most 2^42, or 253 dB.
///
/// Each design is checked alone, but ten filters of four sections are forty in series, and forty resonances
/// or boosts at one frequency multiply past float's 2^128. The bound keeps full-scale sines a little above
/// the 250 dB of ten filters at the 25 dB that tunings may ask for, and so, with the output gains of up to
/// 12 dB behind an equaliser, at 2^44: 2^6 below the 2^50 from which samples count as not audio. It bounds
/// the frequency response only. That holds for every sine and for steady sound; the worst input of all, the
/// signs of the impulse response played backwards, is amplified by sum |h|, which exceeds the peak by about
/// 4 / pi for a resonance and more for some mixtures of sections. The 2^6 is room for that, not a proof,
/// and output from 2^50 up is still caught as not audio. No real tuning comes within 100 dB of the bound.
inline constexpr double k_max_series_gain = 0x1p42;

/// Whether a product of peak responses is within the series bound; false for NaN.
inline bool is_bounded_series(double peak_gain_product) {
    return peak_gain_product <= k_max_series_gain;
}

namespace detail {

/// The largest |H|^2 of a section over the lower half of the band, 0 <= w <= pi / 2. With s = sin^2(w / 2)
/// and S = x0 + x1 + x2, |x0 + x1 e^-jw + x2 e^-2jw|^2 is
/// S^2 - 4 (S (x0 + x2) - (x0 - x2)^2) s + 16 x0 x2 s^2.
/// Its terms are small where the response is, so it stays accurate for resonances close to the circle at
/// the lowest corners, where powers of cos w would cancel. |H|^2 is the ratio P(s) / Q(s) of two of them,
/// largest at s = 0, at s = 1 / 2 or where (P / Q)' = 0, a quadratic in s:
/// (p2 q1 - p1 q2) s^2 + 2 (p2 q0 - p0 q2) s + (p1 q0 - p0 q1) = 0.
inline double lower_peak_squared(double b0, double b1, double b2, double a1, double a2) {
    const auto squared = [](double x0, double x1, double x2) {
        const double sum = x0 + x1 + x2;
        const double ends = x0 - x2;
        return std::array{sum * sum, -4.0 * (sum * (x0 + x2) - ends * ends), 16.0 * x0 * x2};
    };
    const std::array<double, 3> p = squared(b0, b1, b2);
    const std::array<double, 3> q = squared(1.0, a1, a2);
    const double p0 = p[0], p1 = p[1], p2 = p[2];
    const double q0 = q[0], q1 = q[1], q2 = q[2];
    const auto at = [=](double s) {
        const double below = q0 + s * (q1 + s * q2);
        return below > 0.0 ? (p0 + s * (p1 + s * p2)) / below : std::numeric_limits<double>::infinity();
    };
    double most = std::max(at(0.0), at(0.5));
    const auto try_root = [&](double s) {
        if (s > 0.0 && s < 0.5)
            most = std::max(most, at(s));
    };
    const double square = p2 * q1 - p1 * q2;
    const double half_linear = p2 * q0 - p0 * q2;
    const double constant = p1 * q0 - p0 * q1;
    const double discriminant = half_linear * half_linear - square * constant;
    if (discriminant >= 0.0) {
        // The root of larger magnitude without cancellation, and the other from their product.
        const double larger = -(half_linear + std::copysign(std::sqrt(discriminant), half_linear));
        if (square != 0.0)
            try_root(larger / square);
        if (larger != 0.0)
            try_root(constant / larger);
    }
    return most;
}

} // namespace detail

/// The largest |H(e^jw)| over all frequencies of (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), in
/// closed form. The upper half of the band is the lower half of the section with z replaced by -z. Infinite
/// for a section that fails `is_bounded_section`'s poles or is not finite, or whose denominator comes too
/// close to zero on the circle.
inline double peak_section_gain(double b0, double b1, double b2, double a1, double a2) {
    if (!has_stable_poles(a1, a2) || !std::isfinite(b0 + b1 + b2))
        return std::numeric_limits<double>::infinity();
    const double most = std::max(detail::lower_peak_squared(b0, b1, b2, a1, a2),
                                 detail::lower_peak_squared(b0, -b1, b2, -a1, a2));
    return std::sqrt(std::max(most, 0.0));
}

} // namespace zdsp
