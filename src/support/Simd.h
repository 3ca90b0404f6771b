/// Four float lanes that compile to NEON and SSE alike. No load or store here needs alignment.
/// On ARMv7, lanes flush subnormals, and vector division and square root are estimates. The assembly here is
/// for ARMv7 alone; AArch64 takes the portable code.
#pragma once

#include <xsimd/xsimd.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>

/// For the small functions that vector loops are made of: a Float4 that crosses a call goes through memory on
/// ARMv7, and constants that a loop keeps in registers would be loaded again on every call. For the same
/// reason they hand NEON a vector's register, `.data`: its conversions and copies are calls of their own,
/// which GCC leaves in place in a long function such as a transform.
#define ZELVO_FORCE_INLINE [[gnu::always_inline]] inline

namespace zelvo::simd {

#if defined(__aarch64__)
using Arch = xsimd::neon64;
#elif defined(__ARM_NEON)
using Arch = xsimd::neon;
#else
using Arch = xsimd::sse2;
#endif

using Float4 = xsimd::batch<float, Arch>;
using Int4 = xsimd::batch<std::int32_t, Arch>;

inline constexpr int kLanes = 4;

inline Float4 load(const float* source) {
    return Float4::load_unaligned(source);
}

/// Loads four floats and moves `source` past them. On ARMv7 the load itself moves the pointer, which GCC
/// does not arrange on its own where a loop reads several vectors from one place.
inline Float4 loadAdvancing(const float*& source) {
#if defined(__arm__) && defined(__ARM_NEON)
    float32x4_t value;
    __asm__("vld1.32 {%e0-%f0}, [%1]!"
            : "=w"(value), "+r"(source)
            : "m"(*reinterpret_cast<const float(*)[4]>(source)));
    return value;
#else
    const Float4 value = Float4::load_unaligned(source);
    source += 4;
    return value;
#endif
}

/// As above, but moves `source` on by `step` floats, which may be negative. On ARMv7 the load takes any step,
/// so a walk that turns back needs no instruction of its own.
inline Float4 loadAdvancing(const float*& source, std::ptrdiff_t step) {
#if defined(__arm__) && defined(__ARM_NEON)
    float32x4_t value;
    __asm__("vld1.32 {%e0-%f0}, [%1], %2"
            : "=w"(value), "+r"(source)
            : "r"(step * static_cast<std::ptrdiff_t>(sizeof(float))),
              "m"(*reinterpret_cast<const float(*)[4]>(source)));
    return value;
#else
    const Float4 value = Float4::load_unaligned(source);
    source += step;
    return value;
#endif
}

inline void store(float* destination, Float4 value) {
    value.store_unaligned(destination);
}

inline Float4 fromLanes(float lane0, float lane1, float lane2, float lane3) {
    return Float4::register_type{lane0, lane1, lane2, lane3};
}

template <int Index>
float lane(Float4 value) {
    return value.data[Index];
}

/// a * b + c, rounded after the product as well as after the sum, so the same on every processor. On ARMv7
/// this is one instruction.
ZELVO_FORCE_INLINE Float4 multiplyAdd(Float4 a, Float4 b, Float4 c) {
#if defined(__ARM_NEON)
    return vmlaq_f32(c, a, b);
#else
    return a * b + c;
#endif
}

/// c - a * b, rounded as `multiplyAdd` is.
ZELVO_FORCE_INLINE Float4 multiplySubtract(Float4 a, Float4 b, Float4 c) {
#if defined(__ARM_NEON)
    return vmlsq_f32(c, a, b);
#else
    return c - a * b;
#endif
}

/// a * lane `Index` of b + c.
template <int Index>
Float4 multiplyAddLane(Float4 a, Float4 b, Float4 c) {
#if defined(__ARM_NEON)
    if constexpr (Index < 2)
        return vmlaq_lane_f32(c, a, vget_low_f32(b), Index);
    else
        return vmlaq_lane_f32(c, a, vget_high_f32(b), Index - 2);
#else
    return a * Float4(b.get(Index)) + c;
#endif
}

// Comparisons. GCC 12 turns the operators into four scalar comparisons on ARMv7; these are one instruction
// there. As every lane operation does on ARMv7, they treat subnormal inputs as zero.
inline Float4::batch_bool_type greaterThan(Float4 a, Float4 b) {
#if defined(__arm__) && defined(__ARM_NEON)
    uint32x4_t mask;
    __asm__("vcgt.f32 %q0, %q1, %q2" : "=w"(mask) : "w"(a.data), "w"(b.data));
    return Float4::batch_bool_type(mask);
#else
    return a > b;
#endif
}

inline Float4::batch_bool_type greaterOrEqual(Float4 a, Float4 b) {
#if defined(__arm__) && defined(__ARM_NEON)
    uint32x4_t mask;
    __asm__("vcge.f32 %q0, %q1, %q2" : "=w"(mask) : "w"(a.data), "w"(b.data));
    return Float4::batch_bool_type(mask);
#else
    return a >= b;
#endif
}

inline Float4::batch_bool_type lessThan(Float4 a, Float4 b) {
    return greaterThan(b, a);
}

inline Float4::batch_bool_type lessOrEqual(Float4 a, Float4 b) {
    return greaterOrEqual(b, a);
}

/// `ifTrue` in the lanes where `mask` is set, else `ifFalse`.
inline Float4 select(Float4::batch_bool_type mask, Float4 ifTrue, Float4 ifFalse) {
#if defined(__ARM_NEON)
    return vbslq_f32(mask.data, ifTrue.data, ifFalse.data);
#else
    return xsimd::select(mask, ifTrue, ifFalse);
#endif
}

/// Eight floats, for work that treats every lane alike. On NEON they move in one instruction each way, the
/// even lanes in one vector and the odd in the other; `storePair` puts them back in order.
struct Float4Pair {
#if defined(__ARM_NEON)
    float32x4x2_t lanes;
#else
    Float4 lanes[2];
#endif
};

inline Float4Pair loadPair(const float* source) {
#if defined(__ARM_NEON)
    return {vld2q_f32(source)};
#else
    return {{load(source), load(source + kLanes)}};
#endif
}

inline void storePair(float* destination, Float4Pair value) {
#if defined(__ARM_NEON)
    vst2q_f32(destination, value.lanes);
#else
    store(destination, value.lanes[0]);
    store(destination + kLanes, value.lanes[1]);
#endif
}

/// Picks four of eight lanes: 0 to 3 are those of `a`, 4 to 7 those of `b`.
template <int I0, int I1, int I2, int I3>
Float4 shuffle(Float4 a, Float4 b) {
#if defined(__ARM_NEON)
    // Whole halves are registers of their own, for which GCC would use slow table look-ups.
    if constexpr (I0 % 2 == 0 && I1 == I0 + 1 && I2 % 2 == 0 && I3 == I2 + 1) {
        const float32x2_t halves[] = {vget_low_f32(a), vget_high_f32(a), vget_low_f32(b), vget_high_f32(b)};
        return vcombine_f32(halves[I0 / 2], halves[I2 / 2]);
    }
#endif
    return __builtin_shufflevector(a.data, b.data, I0, I1, I2, I3);
}

/// Eight floats that alternate between two vectors, such as the real and imaginary parts of complex values.
struct Deinterleaved {
    Float4 even; ///< Floats 0, 2, 4 and 6.
    Float4 odd;  ///< Floats 1, 3, 5 and 7.
};

/// Eight floats from `source` on, dealt out to two vectors.
ZELVO_FORCE_INLINE Deinterleaved loadDeinterleaved(const float* source) {
#if defined(__ARM_NEON)
    const float32x4x2_t pairs = vld2q_f32(source);
    return {pairs.val[0], pairs.val[1]};
#else
    const Float4 low = load(source);
    const Float4 high = load(source + kLanes);
    return {shuffle<0, 2, 4, 6>(low, high), shuffle<1, 3, 5, 7>(low, high)};
#endif
}

/// Stores the lanes of `even` and `odd` alternately: even0, odd0, even1, odd1 and so on.
ZELVO_FORCE_INLINE void storeInterleaved(float* destination, Float4 even, Float4 odd) {
#if defined(__ARM_NEON)
    // A store of both at once needs them in neighbouring registers, which GCC arranges through the stack; a
    // zip leaves them where they are.
    const float32x4x2_t pairs = vzipq_f32(even.data, odd.data);
    vst1q_f32(destination, pairs.val[0]);
    vst1q_f32(destination + kLanes, pairs.val[1]);
#else
    store(destination, shuffle<0, 4, 1, 5>(even, odd));
    store(destination + kLanes, shuffle<2, 6, 3, 7>(even, odd));
#endif
}

inline Float4 reverse(Float4 value) {
#if defined(__ARM_NEON)
    const float32x4_t pairsReversed = vrev64q_f32(value);
    return vcombine_f32(vget_high_f32(pairsReversed), vget_low_f32(pairsReversed));
#else
    return shuffle<3, 2, 1, 0>(value, value);
#endif
}

/// Exchanges the rows and columns of a 4 x 4 matrix.
inline void transpose(Float4& row0, Float4& row1, Float4& row2, Float4& row3) {
    const Float4 low01 = shuffle<0, 4, 1, 5>(row0, row1);
    const Float4 high01 = shuffle<2, 6, 3, 7>(row0, row1);
    const Float4 low23 = shuffle<0, 4, 1, 5>(row2, row3);
    const Float4 high23 = shuffle<2, 6, 3, 7>(row2, row3);
    row0 = shuffle<0, 1, 4, 5>(low01, low23);
    row1 = shuffle<2, 3, 6, 7>(low01, low23);
    row2 = shuffle<0, 1, 4, 5>(high01, high23);
    row3 = shuffle<2, 3, 6, 7>(high01, high23);
}

/// std::max lane by lane: `b` where `a < b`, else `a`, so that NaN and signed zeros give the same lane.
inline Float4 maxOf(Float4 a, Float4 b) {
#if defined(__ARM_NEON)
    return select(lessThan(a, b), b, a);
#else
    return _mm_max_ps(b, a);
#endif
}

/// The sum of the lanes, in the same order on every processor.
inline float sum(Float4 value) {
#if defined(__ARM_NEON)
    const float32x2_t pairs = vadd_f32(vget_low_f32(value), vget_high_f32(value));
    return vget_lane_f32(vpadd_f32(pairs, pairs), 0);
#else
    const Float4 pairs = value + shuffle<2, 3, 0, 1>(value, value);
    return lane<0>(pairs) + lane<1>(pairs);
#endif
}

/// Correctly rounded on every processor, unlike the `/` operator.
inline Float4 divide(Float4 a, Float4 b) {
#if defined(__arm__) && defined(__ARM_NEON)
    // Four scalar divisions, as NEON has none that rounds correctly. The lanes of q0 and q1 are the single
    // registers s0 to s7, so no lane has to move out and back.
    register float32x4_t dividend asm("q0") = a.data;
    register float32x4_t divisor asm("q1") = b.data;
    asm("vdiv.f32 s0, s0, s4\n\t"
        "vdiv.f32 s1, s1, s5\n\t"
        "vdiv.f32 s2, s2, s6\n\t"
        "vdiv.f32 s3, s3, s7"
        : "+w"(dividend)
        : "w"(divisor));
    const float32x4_t quotient = dividend;
    return quotient;
#elif defined(__aarch64__)
    return vdivq_f32(a.data, b.data); // xsimd's `/` is an estimate there too
#else
    return a / b;
#endif
}

/// Correctly rounded on every processor, unlike `xsimd::sqrt`.
inline Float4 squareRoot(Float4 a) {
#if defined(__arm__) && defined(__ARM_NEON)
    return fromLanes(std::sqrt(lane<0>(a)), std::sqrt(lane<1>(a)), std::sqrt(lane<2>(a)),
                     std::sqrt(lane<3>(a)));
#elif defined(__aarch64__)
    return vsqrtq_f32(a.data);        // as is xsimd's square root there
#else
    return xsimd::sqrt(a);
#endif
}

/// output[i] = operation(inputs[i]...), for an operation on Float4. The output may be one of the inputs.
template <class Operation, class... Inputs>
void transform(Operation operation, float* output, int count, const Inputs*... inputs) {
    const int whole = count - count % kLanes;
    for (int i = 0; i < whole; i += kLanes)
        store(output + i, operation(load(inputs + i)...));
    for (int i = whole; i < count; ++i)
        output[i] = lane<0>(operation(Float4(inputs[i])...));
}

/// The sum of a[i] * b[i].
inline float dot(const float* a, const float* b, int count) {
    Float4 even(0.0f);
    Float4 odd(0.0f);
    int i = 0;
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        even = multiplyAdd(load(a + i), load(b + i), even);
        odd = multiplyAdd(load(a + i + kLanes), load(b + i + kLanes), odd);
    }
    if (i + kLanes <= count) {
        even = multiplyAdd(load(a + i), load(b + i), even);
        i += kLanes;
    }
    float total = sum(even + odd);
    for (; i < count; ++i)
        total += a[i] * b[i];
    return total;
}

} // namespace zelvo::simd
