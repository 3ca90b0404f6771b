#include "zdsp/core/vector_math.h"

#include "support/Simd.h"

#include <algorithm>
#include <functional>
#include <numeric>

using namespace zelvo::simd;

namespace {

/// `candidate` where it is greater, so never where it is NaN.
Float4 greater_of(Float4 candidate, Float4 best) {
    return select(greaterThan(candidate, best), candidate, best);
}

template <class Measure>
float largest(const float* input, std::int32_t count, Measure measure) {
    Float4 best = measure(Float4(input[0]));
    std::int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        best = greater_of(measure(load(input + i)), best);
    for (; i < count; ++i)
        best = greater_of(measure(Float4(input[i])), best);
    return std::max({lane<0>(best), lane<1>(best), lane<2>(best), lane<3>(best)});
}

constexpr auto k_magnitude = [](Float4 x) { return xsimd::abs(x); };

} // namespace

void zdsp_vec_copy(const float* input, float* output, std::int32_t count) {
    if (input != output)
        std::copy_n(input, count, output);
}

void zdsp_vec_add(const float* a, const float* b, float* output, std::int32_t count) {
    transform(std::plus<Float4>(), output, count, a, b);
}

void zdsp_vec_sub(const float* a, const float* b, float* output, std::int32_t count) {
    transform(std::minus<Float4>(), output, count, a, b);
}

void zdsp_vec_mul(const float* a, const float* b, float* output, std::int32_t count) {
    transform(std::multiplies<Float4>(), output, count, a, b);
}

void zdsp_vec_div(const float* a, const float* b, float* output, std::int32_t count) {
    transform([](Float4 x, Float4 y) { return divide(x, y); }, output, count, a, b);
}

void zdsp_vec_min(const float* a, const float* b, float* output, std::int32_t count) {
    transform([](Float4 x, Float4 y) { return xsimd::min(x, y); }, output, count, a, b);
}

void zdsp_vec_scale(const float* input, float factor, float* output, std::int32_t count) {
    transform([factor](Float4 x) { return x * factor; }, output, count, input);
}

void zdsp_vec_abs(const float* input, float* output, std::int32_t count) {
    transform(k_magnitude, output, count, input);
}

void zdsp_vec_complex_magnitude(const float* input, float* output, std::int32_t count) {
    std::int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const auto [real, imaginary] = loadDeinterleaved(input + 2 * i);
        store(output + i, squareRoot(imaginary * imaginary + real * real));
    }
    for (; i < count; ++i)
        output[i] = std::sqrt(input[2 * i + 1] * input[2 * i + 1] + input[2 * i] * input[2 * i]);
}

void zdsp_vec_sign(const float* input, float* output, std::int32_t count) {
    const auto sign = [](Float4 x) {
        const Float4 zero(0.0f);
        return select(lessThan(x, zero), Float4(-1.0f), select(greaterThan(x, zero), Float4(1.0f), zero));
    };
    transform(sign, output, count, input);
}

void zdsp_vec_sign_nonzero(const float* input, float* output, std::int32_t count) {
    const auto sign = [](Float4 x) { return select(lessThan(x, Float4(0.0f)), Float4(-1.0f), Float4(1.0f)); };
    transform(sign, output, count, input);
}

void zdsp_vec_clamp(const float* input, float* output, float low, float high, std::int32_t count) {
    const auto clamp = [low, high](Float4 x) { return xsimd::min(greater_of(x, Float4(low)), Float4(high)); };
    transform(clamp, output, count, input);
}

void zdsp_vec_clamp_inplace(float* values, float low, float high, std::int32_t count) {
    zdsp_vec_clamp(values, values, low, high, count);
}

float zdsp_vec_max(const float* input, std::int32_t count) {
    return largest(input, count, [](Float4 x) { return x; });
}

float zdsp_vec_max_abs(const float* input, std::int32_t count) {
    return largest(input, count, k_magnitude);
}

float zdsp_vec_mean(const float* input, std::int32_t count) {
    return std::accumulate(input, input + count, 0.0f) / static_cast<float>(count);
}

void zdsp_ramp_fill(float* output, std::int32_t count, float start, float step) {
    float value = start;
    for (std::int32_t i = 0; i < count; ++i, value += step)
        output[i] = value;
}
