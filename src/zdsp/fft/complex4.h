/// Four complex values with their real and imaginary parts in a vector each, and views that load and store
/// them from the layouts that complex arrays come in. Indices count complex values.
/// Everything here is forced inline: the transforms are made of these.
#pragma once

#include "support/Simd.h"

#include <cstddef>

#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace zdsp {

struct complex4 {
    zelvo::simd::Float4 re;
    zelvo::simd::Float4 im;
};

ZELVO_FORCE_INLINE complex4 operator+(complex4 a, complex4 b) {
    return {a.re + b.re, a.im + b.im};
}

ZELVO_FORCE_INLINE complex4 operator-(complex4 a, complex4 b) {
    return {a.re - b.re, a.im - b.im};
}

ZELVO_FORCE_INLINE complex4 operator*(complex4 a, complex4 b) {
    using namespace zelvo::simd;
    return {multiplySubtract(a.im, b.im, a.re * b.re), multiplyAdd(a.im, b.re, a.re * b.im)};
}

ZELVO_FORCE_INLINE complex4 operator*(complex4 a, zelvo::simd::Float4 gain) {
    return {a.re * gain, a.im * gain};
}

ZELVO_FORCE_INLINE complex4 reverse(complex4 a) {
    return {zelvo::simd::reverse(a.re), zelvo::simd::reverse(a.im)};
}

/// re, im, re, im, ... `Float` is float or const float.
template <class Float>
struct interleaved_view {
    Float* data;

    ZELVO_FORCE_INLINE complex4 load(std::ptrdiff_t k) const {
#if defined(__ARM_NEON)
        const float32x4x2_t pairs = vld2q_f32(data + 2 * k);
        return {pairs.val[0], pairs.val[1]};
#else
        using namespace zelvo;
        const simd::Float4 low = simd::load(data + 2 * k);
        const simd::Float4 high = simd::load(data + 2 * k + simd::kLanes);
        return {simd::shuffle<0, 2, 4, 6>(low, high), simd::shuffle<1, 3, 5, 7>(low, high)};
#endif
    }
    ZELVO_FORCE_INLINE void store(std::ptrdiff_t k, complex4 value) const {
#if defined(__ARM_NEON)
        // A pair of registers for vst2 would be built on the stack; a zip stays in registers.
        const float32x4x2_t pairs = vzipq_f32(value.re, value.im);
        vst1q_f32(data + 2 * k, pairs.val[0]);
        vst1q_f32(data + 2 * k + zelvo::simd::kLanes, pairs.val[1]);
#else
        using namespace zelvo;
        simd::store(data + 2 * k, simd::shuffle<0, 4, 1, 5>(value.re, value.im));
        simd::store(data + 2 * k + simd::kLanes, simd::shuffle<2, 6, 3, 7>(value.re, value.im));
#endif
    }
    Float& re(std::ptrdiff_t k) const {
        return data[2 * k];
    }
    Float& im(std::ptrdiff_t k) const {
        return data[2 * k + 1];
    }
};

/// An array of real parts and an array of imaginary parts.
template <class Float>
struct planar_view {
    Float* real_parts;
    Float* imaginary_parts;

    ZELVO_FORCE_INLINE complex4 load(std::ptrdiff_t k) const {
        return {zelvo::simd::load(real_parts + k), zelvo::simd::load(imaginary_parts + k)};
    }
    ZELVO_FORCE_INLINE void store(std::ptrdiff_t k, complex4 value) const {
        zelvo::simd::store(real_parts + k, value.re);
        zelvo::simd::store(imaginary_parts + k, value.im);
    }
    Float& re(std::ptrdiff_t k) const { return real_parts[k]; }
    Float& im(std::ptrdiff_t k) const { return imaginary_parts[k]; }
};

/// Four real parts, then their four imaginary parts. Loads and stores start at multiples of 4.
template <class Float>
struct blocked_view {
    Float* data;

    ZELVO_FORCE_INLINE complex4 load(std::ptrdiff_t k) const {
        return {zelvo::simd::load(data + 2 * k), zelvo::simd::load(data + 2 * k + zelvo::simd::kLanes)};
    }
    ZELVO_FORCE_INLINE void store(std::ptrdiff_t k, complex4 value) const {
        zelvo::simd::store(data + 2 * k, value.re);
        zelvo::simd::store(data + 2 * k + zelvo::simd::kLanes, value.im);
    }
    Float& re(std::ptrdiff_t k) const { return data[2 * k - k % zelvo::simd::kLanes]; }
    Float& im(std::ptrdiff_t k) const { return (&re(k))[zelvo::simd::kLanes]; }
};

/// The layout of a transform's own buffers and tables: NEON loads interleaved pairs in one instruction,
/// SSE needs shuffles for them.
#if defined(__ARM_NEON)
template <class Float>
using packed_view = interleaved_view<Float>;
#else
template <class Float>
using packed_view = blocked_view<Float>;
#endif

} // namespace zdsp
