/// The functions of fast_math.h on four lanes at once, with the same results lane by lane. Everything is
/// inlined: vectors that cross a call go through memory on ARMv7.
#pragma once

#include "support/Simd.h"
#include "zdsp/core/fast_math.h"

#include <bit>

namespace zdsp::fast_lanes {

using zelvo::simd::Float4;
using zelvo::simd::Int4;

ZELVO_FORCE_INLINE Int4 bits_of(Float4 values) {
    return std::bit_cast<Int4::register_type>(values.data);
}

ZELVO_FORCE_INLINE Float4 from_bits(Int4 bits) {
    return std::bit_cast<Float4::register_type>(bits.data);
}

/// `x` where it exceeds `floor`, else `floor`, so that NaN gives `floor`.
ZELVO_FORCE_INLINE Float4 raise_to(Float4 x, Float4 floor) {
    return zelvo::simd::select(zelvo::simd::greaterThan(x, floor), x, floor);
}

ZELVO_FORCE_INLINE Float4 octaves_below(Int4 bits) {
    using namespace float_bits;
#if defined(__ARM_NEON)
    const Int4 exponents = vshrq_n_s32(bits & Int4(k_exponent_mask), k_mantissa_width);
#else
    const Int4 exponents = _mm_srai_epi32(bits & Int4(k_exponent_mask), k_mantissa_width);
#endif
    return xsimd::to_float(exponents - Int4(128));
}

ZELVO_FORCE_INLINE Float4 mantissas(Int4 bits) {
    using namespace float_bits;
    return from_bits((bits & Int4(~k_exponent_mask)) | Int4(k_one));
}

ZELVO_FORCE_INLINE Float4 limit_exponents(Float4 x) {
    using namespace float_bits;
    return xsimd::min(raise_to(x, Float4(k_lowest_exponent)), Float4(k_highest_exponent));
}

ZELVO_FORCE_INLINE Int4 exp2_bits(Float4 x) {
    using namespace float_bits;
    return xsimd::to_int((limit_exponents(x) + k_bias) * k_exponent_unit);
}

ZELVO_FORCE_INLINE Float4 reciprocal_guesses(Float4 x) {
    return from_bits(Int4(static_cast<std::int32_t>(float_bits::k_reciprocal_seed)) - bits_of(x));
}

ZELVO_FORCE_INLINE Float4 reciprocals(Float4 x) {
    const Float4 guess = reciprocal_guesses(x);
    return guess * (2.0f - guess * x);
}

} // namespace zdsp::fast_lanes
