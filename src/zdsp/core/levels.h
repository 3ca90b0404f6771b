/// Conversions between amplitude, power and decibels, and their relatives, at the math library's
/// precision. The `_vec` forms may work in place. For cheaper approximations see fast_math.h.
#pragma once

#include <cmath>
#include <cstdint>

namespace zdsp {

/// Added before a logarithm, so that silence reads -240 dB as a gain and -120 dB as a power.
inline constexpr float k_level_floor = 1e-12f;
inline constexpr float k_ln_10 = 2.3025851f;

} // namespace zdsp

inline float zdsp_gain_to_db(float gain) {
    return 20.0f * std::log10(gain + zdsp::k_level_floor);
}

inline float zdsp_power_to_db(float power) {
    return 10.0f * std::log10(power + zdsp::k_level_floor);
}

inline float zdsp_db_to_gain(float level_db) {
    return std::exp(level_db * 0.05f * zdsp::k_ln_10);
}

inline float zdsp_db_to_power(float level_db) {
    return std::exp(level_db * 0.1f * zdsp::k_ln_10);
}

inline float zdsp_log2(float x) {
    return std::log2(x);
}

inline float zdsp_exp2(float x) {
    return std::exp2(x);
}

inline float zdsp_reciprocal(float x) {
    return 1.0f / x;
}

inline float zdsp_rsqrt(float x) {
    return 1.0f / std::sqrt(x);
}

void zdsp_gain_to_db_vec(const float* input, float* output, std::int32_t count);
void zdsp_power_to_db_vec(const float* input, float* output, std::int32_t count);
void zdsp_db_to_gain_vec(const float* input, float* output, std::int32_t count);
void zdsp_db_to_power_vec(const float* input, float* output, std::int32_t count);
void zdsp_log2_vec(const float* input, float* output, std::int32_t count);
void zdsp_exp2_vec(const float* input, float* output, std::int32_t count);
void zdsp_reciprocal_vec(const float* input, float* output, std::int32_t count);
void zdsp_rsqrt_vec(const float* input, float* output, std::int32_t count);

void zdsp_log2_inplace(float* values, std::int32_t count);
void zdsp_exp2_inplace(float* values, std::int32_t count);
void zdsp_reciprocal_inplace(float* values, std::int32_t count);
void zdsp_rsqrt_inplace(float* values, std::int32_t count);
