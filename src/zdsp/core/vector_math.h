/// Element-wise kernels and reductions over float arrays of any alignment. An output may be the same
/// array as an input, but may not overlap it otherwise.
#pragma once

#include <cstdint>

/// Does nothing when the two are the same array.
void zdsp_vec_copy(const float* input, float* output, std::int32_t count);

void zdsp_vec_add(const float* a, const float* b, float* output, std::int32_t count);
void zdsp_vec_sub(const float* a, const float* b, float* output, std::int32_t count);
void zdsp_vec_mul(const float* a, const float* b, float* output, std::int32_t count);
void zdsp_vec_div(const float* a, const float* b, float* output, std::int32_t count);
void zdsp_vec_min(const float* a, const float* b, float* output, std::int32_t count);
void zdsp_vec_scale(const float* input, float factor, float* output, std::int32_t count);
void zdsp_vec_abs(const float* input, float* output, std::int32_t count);

/// `input` holds `count` pairs of real and imaginary parts.
void zdsp_vec_complex_magnitude(const float* input, float* output, std::int32_t count);

/// -1, 0 or +1.
void zdsp_vec_sign(const float* input, float* output, std::int32_t count);
/// -1 for negative values, otherwise +1.
void zdsp_vec_sign_nonzero(const float* input, float* output, std::int32_t count);

/// The upper bound wins when the two cross; NaN counts as below the lower one.
void zdsp_vec_clamp(const float* input, float* output, float low, float high, std::int32_t count);
void zdsp_vec_clamp_inplace(float* values, float low, float high, std::int32_t count);

// The rest need a count of at least 1. The maxima pass over any NaN but one in first place.
float zdsp_vec_max(const float* input, std::int32_t count);
float zdsp_vec_max_abs(const float* input, std::int32_t count);
float zdsp_vec_mean(const float* input, std::int32_t count);

/// `start`, then each element `step` more than the one before.
void zdsp_ramp_fill(float* output, std::int32_t count, float start, float step);
