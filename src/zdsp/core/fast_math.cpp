#include "zdsp/core/fast_math.h"

#include "support/Simd.h"

using namespace zelvo::simd;
using namespace zdsp::float_bits;

namespace {

Int4 bits_of(Float4 values) {
    return xsimd::bitwise_cast<Int4>(values);
}

Float4 from_bits(Int4 bits) {
    return xsimd::bitwise_cast<Float4>(bits);
}

Float4 octaves_below(Int4 bits) {
    return xsimd::to_float(((bits & Int4(k_exponent_mask)) >> k_mantissa_width) - Int4(128));
}

Float4 mantissas(Int4 bits) {
    return from_bits((bits & Int4(~k_exponent_mask)) | Int4(k_one));
}

Float4 limit_exponents(Float4 x) {
    const Float4 lowest(k_lowest_exponent);
    return xsimd::min(xsimd::select(greaterThan(x, lowest), x, lowest), Float4(k_highest_exponent));
}

} // namespace

void zdsp_fast_log2_vec(const float* input, float* output, std::int32_t count) {
    const auto log2 = [](Float4 x) { return octaves_below(bits_of(x)) + mantissas(bits_of(x)); };
    transform(log2, output, count, input);
}

void zdsp_fast_log2_fine_vec(const float* input, float* output, std::int32_t count) {
    const auto log2 = [](Float4 x) {
        const Float4 m = mantissas(bits_of(x));
        return octaves_below(bits_of(x)) + m * (2.0f + m * (-1.0f / 3.0f)) - 2.0f / 3.0f;
    };
    transform(log2, output, count, input);
}

void zdsp_fast_exp2_fine_vec(const float* input, float* output, std::int32_t count) {
    const auto exp2 = [](Float4 unlimited) {
        const Float4 x = limit_exponents(unlimited);
        const Int4 bits = xsimd::to_int((x + k_bias) * k_exponent_unit);
        const Float4 fraction = (x - octaves_below(bits)) - 1.0f;
        return (3.0f - squareRoot(4.0f - 3.0f * fraction)) * from_bits(bits & Int4(k_exponent_mask));
    };
    transform(exp2, output, count, input);
}

void zdsp_fast_exp2_fine_inplace(float* values, std::int32_t count) {
    zdsp_fast_exp2_fine_vec(values, values, count);
}

void zdsp_fast_reciprocal_fine_inplace(float* values, std::int32_t count) {
    const auto reciprocal = [](Float4 x) {
        const Float4 guess = from_bits(Int4(static_cast<std::int32_t>(k_reciprocal_seed)) - bits_of(x));
        const Float4 product = x * guess;
        return guess * (4.0f + product * (-6.0f + product * (4.0f - product)));
    };
    transform(reciprocal, values, count, values);
}
