/*
 * Applies the bit-level approximations to whole arrays, each as a stateless four-lane lambda
 * handed to `transform`. Each lambda keeps its scalar twin's order of operations, because
 * regrouping would round differently and break their equality.
 */
#include "zdsp/core/fast_math.h"

#include "support/Simd.h"
#include "zdsp/core/fast_math_lanes.h"

using namespace zelvo::simd;
using namespace zdsp::float_bits;

using namespace zdsp::fast_lanes;

void zdsp_fast_log2_vec(const float* input, float* output, std::int32_t count) {
    const auto log2 = [](Float4 x) __attribute__((always_inline)) {
        // For 6 = 1.5 * 2^2 this gives 1 + 1.5 = 2.5.
        return octaves_below(bits_of(x)) + mantissas(bits_of(x));
    };
    transform(log2, output, count, input);
}

void zdsp_fast_log2_fine_vec(const float* input, float* output, std::int32_t count) {
    const auto log2 = [](Float4 x) __attribute__((always_inline)) {
        const Float4 m = mantissas(bits_of(x));
        // The parabola in m is 1 at m = 1 and 2 at m = 2, so octaves join without a step.
        return octaves_below(bits_of(x)) + m * (2.0f + m * (-1.0f / 3.0f)) - 2.0f / 3.0f;
    };
    transform(log2, output, count, input);
}

void zdsp_fast_exp2_vec(const float* input, float* output, std::int32_t count) {
    const auto exp2 = [](Float4 unlimited) __attribute__((always_inline)) {
        const Int4 bits = exp2_bits(unlimited);
        // At 2.5 this is (2.5 - 1) * 4 = 6. Limiting again keeps the factor finite, so the masked
        // power alone yields 0 or infinity.
        return (limit_exponents(unlimited) - octaves_below(bits)) * from_bits(bits & Int4(k_exponent_mask));
    };
    transform(exp2, output, count, input);
}

void zdsp_fast_exp2_fine_vec(const float* input, float* output, std::int32_t count) {
    const auto exp2 = [](Float4 unlimited) __attribute__((always_inline)) {
        const Int4 bits = exp2_bits(unlimited);
        const Float4 fraction = (limit_exponents(unlimited) - octaves_below(bits)) - 1.0f;
        // The smaller root of m^2 - 6m + 5 + 3 * fraction = 0, which inverts the fine logarithm's
        // parabola.
        return (3.0f - squareRoot(4.0f - 3.0f * fraction)) * from_bits(bits & Int4(k_exponent_mask));
    };
    transform(exp2, output, count, input);
}

void zdsp_fast_exp2_fine_inplace(float* values, std::int32_t count) {
    zdsp_fast_exp2_fine_vec(values, values, count);
}

void zdsp_fast_reciprocal_fine_inplace(float* values, std::int32_t count) {
    const auto reciprocal = [](Float4 x) __attribute__((always_inline)) {
        const Float4 guess = reciprocal_guesses(x);
        const Float4 product = x * guess;
        // Leaves a relative error of (1 - product)^4: 0.95 becomes 1 - 0.00000625.
        return guess * (4.0f + product * (-6.0f + product * (4.0f - product)));
    };
    transform(reciprocal, values, count, values);
}
