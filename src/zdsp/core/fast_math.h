/// Logarithms, exponentials and reciprocals read off the bits of a float. Stored tunings include their
/// error, so a more exact function is no substitute. The logarithms and reciprocals are meant for
/// positive normal numbers; the exponentials give 0 below the float range and infinity above it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace zdsp {

/// Decibels for each unit of log2, of an amplitude and of a power.
inline constexpr float k_db_per_log2_gain = 6.0206f;
inline constexpr float k_db_per_log2_power = 3.0103f;

namespace float_bits {

inline constexpr int k_mantissa_width = 23;
inline constexpr std::int32_t k_exponent_mask = 0x7F800000;
inline constexpr std::int32_t k_one = 0x3F800000;
inline constexpr float k_bias = 127.0f;
inline constexpr float k_exponent_unit = 1 << k_mantissa_width;
inline constexpr float k_lowest_exponent = -127.0f;
inline constexpr float k_highest_exponent = 128.0f;
/// Less the bits of x, this is within 12 % of 1 / x.
inline constexpr std::uint32_t k_reciprocal_seed = 0x7EF127EA;

/// One less than the unbiased exponent, which leaves room for a mantissa in [1, 2).
inline float octave_below(std::int32_t bits) {
    return static_cast<float>(((bits & k_exponent_mask) >> k_mantissa_width) - 128);
}

inline float mantissa(std::int32_t bits) {
    return std::bit_cast<float>((bits & ~k_exponent_mask) | k_one);
}

inline float power_of_two(std::int32_t bits) {
    return std::bit_cast<float>(bits & k_exponent_mask);
}

/// NaN counts as the lowest exponent.
inline float limit_exponent(float x) {
    const float raised = x > k_lowest_exponent ? x : k_lowest_exponent;
    return raised < k_highest_exponent ? raised : k_highest_exponent;
}

inline float reciprocal_guess(float x) {
    return std::bit_cast<float>(k_reciprocal_seed - std::bit_cast<std::uint32_t>(x));
}

} // namespace float_bits
} // namespace zdsp

/// Exact at powers of two and linear between them; within 0.087.
inline float zdsp_fast_log2(float x) {
    const auto bits = std::bit_cast<std::int32_t>(x);
    return zdsp::float_bits::octave_below(bits) + zdsp::float_bits::mantissa(bits);
}

/// A parabola between the powers of two; within 0.0098.
inline float zdsp_fast_log2_fine(float x) {
    const auto bits = std::bit_cast<std::int32_t>(x);
    const float mantissa = zdsp::float_bits::mantissa(bits);
    return zdsp::float_bits::octave_below(bits) + mantissa * (2.0f + mantissa * (-1.0f / 3.0f)) - 2.0f / 3.0f;
}

/// The bits of a float near 2^x.
inline std::int32_t zdsp_fast_exp2_bits(float x) {
    using namespace zdsp::float_bits;
    return static_cast<std::int32_t>((limit_exponent(x) + k_bias) * k_exponent_unit);
}

/// The inverse of `zdsp_fast_log2`; within 6.2 %.
inline float zdsp_fast_exp2(float x) {
    using namespace zdsp::float_bits;
    const std::int32_t bits = zdsp_fast_exp2_bits(x);
    return (limit_exponent(x) - octave_below(bits)) * power_of_two(bits);
}

/// The inverse of `zdsp_fast_log2_fine`; within 0.68 %.
inline float zdsp_fast_exp2_fine(float x) {
    using namespace zdsp::float_bits;
    const std::int32_t bits = zdsp_fast_exp2_bits(x);
    const float fraction = (limit_exponent(x) - octave_below(bits)) - 1.0f;
    return (3.0f - std::sqrt(4.0f - 3.0f * fraction)) * power_of_two(bits);
}

/// One Newton step; within 0.34 %.
inline float zdsp_fast_reciprocal(float x) {
    const float guess = zdsp::float_bits::reciprocal_guess(x);
    return guess * (2.0f - guess * x);
}

/// Two Newton steps as one polynomial; within 1.2e-5.
inline float zdsp_fast_reciprocal_fine(float x) {
    const float guess = zdsp::float_bits::reciprocal_guess(x);
    const float product = x * guess;
    return guess * (4.0f + product * (-6.0f + product * (4.0f - product)));
}

// The same results for arrays; input and output may be the same array.
void zdsp_fast_log2_vec(const float* input, float* output, std::int32_t count);
void zdsp_fast_log2_fine_vec(const float* input, float* output, std::int32_t count);
void zdsp_fast_exp2_vec(const float* input, float* output, std::int32_t count);
void zdsp_fast_exp2_fine_vec(const float* input, float* output, std::int32_t count);
void zdsp_fast_exp2_fine_inplace(float* values, std::int32_t count);
void zdsp_fast_reciprocal_fine_inplace(float* values, std::int32_t count);
