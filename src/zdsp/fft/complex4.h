/// Four complex values with their real and imaginary parts in a vector each, and views that load and store
/// them from the layouts that complex arrays come in. Indices count complex values.
/// Everything here is forced inline: the transforms are made of these.
#pragma once

#include "support/Simd.h"

#include <cstddef>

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
        const zelvo::simd::Deinterleaved parts = zelvo::simd::loadDeinterleaved(data + 2 * k);
        return {parts.even.data, parts.odd.data};
    }
    ZELVO_FORCE_INLINE void store(std::ptrdiff_t k, complex4 value) const {
        zelvo::simd::storeInterleaved(data + 2 * k, value.re, value.im);
    }
    Float& re(std::ptrdiff_t k) const { return data[2 * k]; }
    Float& im(std::ptrdiff_t k) const { return data[2 * k + 1]; }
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
