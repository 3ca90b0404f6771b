/// The plain, scalar transforms behind the fixed-point FFT and the float sizes that have no vector kernel.
/// `Sample` is float or Q31; complex arrays are interleaved. Scaled, every stage divides by its radix.
#pragma once

#include "zdsp/fft/planning.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zdsp::fft {

template <class Sample>
struct arithmetic;

template <>
struct arithmetic<float> {
    using wide = float;
    static float quantize(double value) { return static_cast<float>(value); }
    static wide product(wide value, float factor) { return value * factor; }
    static wide half(wide value) { return value * 0.5f; }
};

/// Sums are formed in 64 bits and wrap around when they are stored.
template <>
struct arithmetic<std::int32_t> {
    using wide = std::int64_t;
    static std::int32_t quantize(double value) {
        return static_cast<std::int32_t>(std::floor(0.5 + value * INT32_MAX));
    }
    static wide product(wide value, std::int32_t factor) { return (value * factor) >> 31; }
    static wide half(wide value) { return value >> 1; }
};

/// A complex value between its load and its store.
template <class Sample>
struct point {
    using wide = typename arithmetic<Sample>::wide;
    wide re = 0;
    wide im = 0;

    static point load(const Sample* array, std::ptrdiff_t k) { return {array[2 * k], array[2 * k + 1]}; }
    void store(Sample* array, std::ptrdiff_t k) const {
        array[2 * k] = static_cast<Sample>(re);
        array[2 * k + 1] = static_cast<Sample>(im);
    }
    point operator+(point other) const { return {re + other.re, im + other.im}; }
    point operator-(point other) const { return {re - other.re, im - other.im}; }
    point operator/(int divisor) const {
        return {re / static_cast<wide>(divisor), im / static_cast<wide>(divisor)};
    }
    point conjugate() const { return {re, -im}; }
    point half() const { return {arithmetic<Sample>::half(re), arithmetic<Sample>::half(im)}; }
};

/// The n-th roots of unity, in 2 n samples.
template <class Sample>
class unit_circle {
public:
    unit_circle(std::ptrdiff_t n, Sample* table) : n_(n), roots_(table) {
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            const std::complex<double> root = root_of_unity(k, n);
            table[2 * k] = arithmetic<Sample>::quantize(root.real());
            table[2 * k + 1] = arithmetic<Sample>::quantize(root.imag());
        }
    }

    /// value * exp(-2 pi i k / n) for -n < k < n. Quarter turns are exact, although Q31 has no 1.
    point<Sample> rotate(point<Sample> value, std::ptrdiff_t k) const {
        if (k < 0)
            k += n_;
        if (k == 0)
            return value;
        if (4 * k == n_)
            return {value.im, -value.re};
        if (2 * k == n_)
            return {-value.re, -value.im};
        if (4 * k == 3 * n_)
            return {-value.im, value.re};
        constexpr auto product = arithmetic<Sample>::product;
        const Sample* root = roots_ + 2 * k;
        return {product(value.re, root[0]) - product(value.im, root[1]),
                product(value.re, root[1]) + product(value.im, root[0])};
    }

private:
    std::ptrdiff_t n_;
    const Sample* roots_;
};

/// Self-sorting decimation in time, with a direct DFT for every butterfly.
template <class Sample>
class mixed_radix_fft {
public:
    static constexpr std::uint64_t table_size(int n) { return std::uint64_t{4} * n; }

    mixed_radix_fft(int n, Sample* tables) : n_(n), circle_(n, tables), scratch_(tables + 2 * n_) {
        do {
            radices_[num_stages_] = next_radix(n);
            n /= radices_[num_stages_++];
        } while (n > 1);
    }

    /// `dst` and `src` must not overlap.
    void transform(Sample* dst, const Sample* src, bool inverse, bool scaled) {
        std::ptrdiff_t length = 1;
        for (int stage = 0; stage < num_stages_; ++stage) {
            Sample* output = (num_stages_ - stage) % 2 == 1 ? dst : scratch_;
            combine(output, src, radices_[stage], length, inverse ? -1 : 1, scaled);
            length *= radices_[stage];
            src = output;
        }
    }

private:
    static constexpr int k_max_stages = 20;

    static int next_radix(int n) {
        for (const int radix : {4, 2, 5, 3})
            if (n % radix == 0)
                return radix;
        return n;
    }

    /// Joins transforms of `length` points, `radix` at a time.
    void combine(Sample* output, const Sample* input, int radix, std::ptrdiff_t length, int sign,
                 bool scaled) const {
        const std::ptrdiff_t spacing = n_ / radix;
        const std::ptrdiff_t groups = spacing / length;
        std::array<point<Sample>, k_max_arbitrary_size> legs;
        for (std::ptrdiff_t group = 0; group < groups; ++group) {
            for (std::ptrdiff_t k = 0; k < length; ++k) {
                for (int leg = 0; leg < radix; ++leg) {
                    const auto value = point<Sample>::load(input, group * length + k + leg * spacing);
                    legs[leg] = circle_.rotate(scaled ? value / radix : value, k * groups * leg * sign);
                }
                for (int bin = 0; bin < radix; ++bin) {
                    point<Sample> sum;
                    for (int leg = 0; leg < radix; ++leg)
                        sum = sum + circle_.rotate(legs[leg], spacing * (leg * bin % radix) * sign);
                    sum.store(output, (group * radix + bin) * length + k);
                }
            }
        }
    }

    std::ptrdiff_t n_;
    unit_circle<Sample> circle_;
    Sample* scratch_;
    std::array<int, k_max_stages> radices_{};
    int num_stages_ = 0;
};

/// A real transform as a complex one of half the size, with the even samples for real parts and the odd
/// samples for imaginary parts. Both directions work in place.
template <class Sample>
class mixed_radix_real_fft {
public:
    static constexpr std::uint64_t table_size(int n) {
        return std::uint64_t{3} * n + mixed_radix_fft<Sample>::table_size(n / 2);
    }

    mixed_radix_real_fft(int n, Sample* tables)
        : half_(n / 2), circle_(n, tables), packed_(tables + 4 * half_), fft_(n / 2, tables + 6 * half_) {}

    void forward(Sample* dst, const Sample* src, bool scaled) {
        if (scaled) {
            // Halving first keeps a pair of full-scale samples inside the unit circle.
            std::transform(src, src + 2 * half_, dst, [](Sample sample) { return sample / 2; });
            src = dst;
        }
        fft_.transform(packed_, src, false, scaled);
        const auto first = value::load(packed_, 0);
        value{first.re + first.im, 0}.store(dst, 0);
        value{first.re - first.im, 0}.store(dst, half_);
        for (std::ptrdiff_t k = 1; k <= half_ / 2; ++k) {
            const auto [low, high] = cross(value::load(packed_, k), value::load(packed_, half_ - k), k, 1);
            low.half().store(dst, k);
            high.half().store(dst, half_ - k);
        }
    }

    void inverse(Sample* dst, const Sample* src, bool scaled) {
        const auto bin = [&](std::ptrdiff_t k) { return value::load(src, k) / (scaled ? 2 : 1); };
        value{bin(0).re + bin(half_).re, bin(0).re - bin(half_).re}.store(packed_, 0);
        for (std::ptrdiff_t k = 1; k <= half_ / 2; ++k) {
            const auto [low, high] = cross(bin(k), bin(half_ - k), k, -1);
            low.store(packed_, k);
            high.store(packed_, half_ - k);
        }
        fft_.transform(dst, packed_, true, scaled);
    }

private:
    using value = point<Sample>;

    /// Takes bin k and its mirror image from the packed spectrum to twice the real one, or back.
    std::array<value, 2> cross(value low, value high, std::ptrdiff_t k, int sign) const {
        const value even = low + high.conjugate();
        const value odd = circle_.rotate(low - high.conjugate(), (k + half_ / 2) * sign);
        return {even + odd, (even - odd).conjugate()};
    }

    std::ptrdiff_t half_;
    unit_circle<Sample> circle_;
    Sample* packed_;
    mixed_radix_fft<Sample> fft_;
};

} // namespace zdsp::fft
