/*
 * Applies the scalar conversions of the header to whole arrays through a single template. The
 * in-place forms pass the same array as input and output.
 */
#include "zdsp/core/levels.h"

namespace {

// The conversion is a template argument, so each use becomes a loop of its own with a direct call.
// An element is read before its place is written, which lets input and output be the same array.
template <float (*Convert)(float)>
void convert_each(const float* input, float* output, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        output[i] = Convert(input[i]);
}

} // namespace

void zdsp_gain_to_db_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_gain_to_db>(input, output, count);
}

void zdsp_power_to_db_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_power_to_db>(input, output, count);
}

void zdsp_db_to_gain_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_db_to_gain>(input, output, count);
}

void zdsp_db_to_power_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_db_to_power>(input, output, count);
}

// No floor is added here, unlike in the conversions to decibels: an input of 0 gives minus
// infinity.
void zdsp_log2_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_log2>(input, output, count);
}

void zdsp_exp2_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_exp2>(input, output, count);
}

void zdsp_reciprocal_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_reciprocal>(input, output, count);
}

// Zero gives infinity, and a negative input gives NaN.
void zdsp_rsqrt_vec(const float* input, float* output, std::int32_t count) {
    convert_each<zdsp_rsqrt>(input, output, count);
}

void zdsp_log2_inplace(float* values, std::int32_t count) {
    zdsp_log2_vec(values, values, count);
}

void zdsp_exp2_inplace(float* values, std::int32_t count) {
    zdsp_exp2_vec(values, values, count);
}

void zdsp_reciprocal_inplace(float* values, std::int32_t count) {
    zdsp_reciprocal_vec(values, values, count);
}

void zdsp_rsqrt_inplace(float* values, std::int32_t count) {
    zdsp_rsqrt_vec(values, values, count);
}
