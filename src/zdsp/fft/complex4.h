/// Four complex values with their real and imaginary parts in a vector each, and views that load and store
/// them from the layouts that complex arrays come in. Indices count complex values.
#pragma once

#include "support/Simd.h"

#include <cstddef>

namespace zdsp {

struct complex4 {
    zelvo::simd::Float4 re;
    zelvo::simd::Float4 im;
};

inline complex4 operator+(complex4 a, complex4 b) {
    return {a.re + b.re, a.im + b.im};
}

inline complex4 operator-(complex4 a, complex4 b) {
    return {a.re - b.re, a.im - b.im};
}

inline complex4 operator*(complex4 a, complex4 b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline complex4 operator*(complex4 a, zelvo::simd::Float4 gain) {
    return {a.re * gain, a.im * gain};
}

inline complex4 reverse(complex4 a) {
    return {zelvo::simd::reverse(a.re), zelvo::simd::reverse(a.im)};
}

/// re, im, re, im, ... `Float` is float or const float.
template <class Float>
struct interleaved_view {
    Float* data;

    complex4 load(std::ptrdiff_t k) const {
        using namespace zelvo;
        const simd::Float4 low = simd::load(data + 2 * k);
        const simd::Float4 high = simd::load(data + 2 * k + simd::kLanes);
        return {simd::shuffle<0, 2, 4, 6>(low, high), simd::shuffle<1, 3, 5, 7>(low, high)};
    }
    void store(std::ptrdiff_t k, complex4 value) const {
        using namespace zelvo;
        simd::store(data + 2 * k, simd::shuffle<0, 4, 1, 5>(value.re, value.im));
        simd::store(data + 2 * k + simd::kLanes, simd::shuffle<2, 6, 3, 7>(value.re, value.im));
    }
    Float& re(std::ptrdiff_t k) const { return data[2 * k]; }
    Float& im(std::ptrdiff_t k) const { return data[2 * k + 1]; }
};

/// An array of real parts and an array of imaginary parts.
template <class Float>
struct planar_view {
    Float* real_parts;
    Float* imaginary_parts;

    complex4 load(std::ptrdiff_t k) const {
        return {zelvo::simd::load(real_parts + k), zelvo::simd::load(imaginary_parts + k)};
    }
    void store(std::ptrdiff_t k, complex4 value) const {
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

    complex4 load(std::ptrdiff_t k) const {
        return {zelvo::simd::load(data + 2 * k), zelvo::simd::load(data + 2 * k + zelvo::simd::kLanes)};
    }
    void store(std::ptrdiff_t k, complex4 value) const {
        zelvo::simd::store(data + 2 * k, value.re);
        zelvo::simd::store(data + 2 * k + zelvo::simd::kLanes, value.im);
    }
    Float& re(std::ptrdiff_t k) const { return data[2 * k - k % zelvo::simd::kLanes]; }
    Float& im(std::ptrdiff_t k) const { return (&re(k))[zelvo::simd::kLanes]; }
};

} // namespace zdsp
