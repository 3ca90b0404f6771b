#include "zdsp/fft/vector_fft.h"

#include "support/Simd.h"
#include "zdsp/fft/complex4.h"

#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace zdsp::fft {
namespace {

using std::ptrdiff_t;
using zelvo::simd::Float4;

constexpr ptrdiff_t k_lanes = zelvo::simd::kLanes;
/// The longest transform that the last pass does in one go.
constexpr ptrdiff_t k_last_radix = 8;
/// Floats between the buffers, which keep a pass's loads and stores out of each other's cache sets.
constexpr ptrdiff_t k_buffer_gap = 80;

/// Exchanging real and imaginary parts on the way in and out turns a forward transform into an inverse one.
template <class View>
struct exchanged {
    View view;

    ZELVO_FORCE_INLINE complex4 load(ptrdiff_t k) const {
        const complex4 value = view.load(k);
        return {value.im, value.re};
    }
    ZELVO_FORCE_INLINE void store(ptrdiff_t k, complex4 value) const { view.store(k, {value.im, value.re}); }
};

template <class View>
struct scaled {
    View view;
    Float4 gain;

    ZELVO_FORCE_INLINE void store(ptrdiff_t k, complex4 value) const { view.store(k, value * gain); }
};

using input_view = interleaved_view<const float>;
using output_view = interleaved_view<float>;
using packed_input = packed_view<const float>;
using packed_output = packed_view<float>;

template <class View>
void set(View view, ptrdiff_t k, std::complex<double> value) {
    view.re(k) = static_cast<float>(value.real());
    view.im(k) = static_cast<float>(value.imag());
}

/// a - i b
ZELVO_FORCE_INLINE complex4 minus_i(complex4 a, complex4 b) {
    return {a.re + b.im, a.im - b.re};
}

/// a + i b
ZELVO_FORCE_INLINE complex4 plus_i(complex4 a, complex4 b) {
    return {a.re - b.im, a.im + b.re};
}

/// The four-point transform of x0 to x3.
ZELVO_FORCE_INLINE std::array<complex4, 4> butterfly4(complex4 x0, complex4 x1, complex4 x2, complex4 x3) {
    const complex4 even_sum = x0 + x2;
    const complex4 even_difference = x0 - x2;
    const complex4 odd_sum = x1 + x3;
    const complex4 odd_difference = x1 - x3;
    return {even_sum + odd_sum, minus_i(even_difference, odd_difference), even_sum - odd_sum,
            plus_i(even_difference, odd_difference)};
}

/// The four-point transform of the values `spacing` apart from k on.
template <class Source>
ZELVO_FORCE_INLINE std::array<complex4, 4> dft4(Source source, ptrdiff_t k, ptrdiff_t spacing) {
    const complex4 x0 = source.load(k);
    const complex4 x2 = source.load(k + 2 * spacing);
    const complex4 x1 = source.load(k + spacing);
    const complex4 x3 = source.load(k + 3 * spacing);
    return butterfly4(x0, x1, x2, x3);
}

/// A complex value in every lane.
ZELVO_FORCE_INLINE complex4 broadcast(const float* value) {
#if defined(__ARM_NEON)
    return {vld1q_dup_f32(value), vld1q_dup_f32(value + 1)};
#else
    return {Float4(value[0]), Float4(value[1])};
#endif
}

/// Stores lane j of y0 to y3 as the values k + 4 j to k + 4 j + 3.
ZELVO_FORCE_INLINE void store_transposed(packed_output output, ptrdiff_t k, complex4 y0, complex4 y1,
                                         complex4 y2, complex4 y3) {
#if defined(__arm__) && defined(__ARM_NEON)
    // Zips of y0 with y2 and of y1 with y3 give pairs that four-way interleaving stores put side by side.
    // The stores take their registers in a fixed pattern, which the compiler does not find by itself.
    register float32x4_t r0 asm("q8") = y0.re;
    register float32x4_t i0 asm("q9") = y0.im;
    register float32x4_t r1 asm("q10") = y1.re;
    register float32x4_t i1 asm("q11") = y1.im;
    register float32x4_t r2 asm("q12") = y2.re;
    register float32x4_t i2 asm("q13") = y2.im;
    register float32x4_t r3 asm("q14") = y3.re;
    register float32x4_t i3 asm("q15") = y3.im;
    float* data = &output.re(k);
    asm volatile("vzip.32 q8, q12\n\t"
                 "vzip.32 q9, q13\n\t"
                 "vzip.32 q10, q14\n\t"
                 "vzip.32 q11, q15\n\t"
                 "vst4.32 {d16, d18, d20, d22}, [%[data]]!\n\t"
                 "vst4.32 {d17, d19, d21, d23}, [%[data]]!\n\t"
                 "vst4.32 {d24, d26, d28, d30}, [%[data]]!\n\t"
                 "vst4.32 {d25, d27, d29, d31}, [%[data]]"
                 : [data] "+r"(data), "=m"(*reinterpret_cast<float(*)[8 * k_lanes]>(data)), "+w"(r0),
                   "+w"(i0), "+w"(r1), "+w"(i1), "+w"(r2), "+w"(i2), "+w"(r3), "+w"(i3));
#else
    zelvo::simd::transpose(y0.re, y1.re, y2.re, y3.re);
    zelvo::simd::transpose(y0.im, y1.im, y2.im, y3.im);
    output.store(k, y0);
    output.store(k + k_lanes, y1);
    output.store(k + 2 * k_lanes, y2);
    output.store(k + 3 * k_lanes, y3);
#endif
}

/// Four neighbouring butterflies at a time, transposed so that lane u goes on to give the bins 4 k + u.
template <class Source>
void first_pass(packed_output output, Source source, packed_input twiddles, ptrdiff_t n) {
    const ptrdiff_t quarter = n / 4;
    for (ptrdiff_t k = 0; k < quarter; k += k_lanes) {
        auto [y0, y1, y2, y3] = dft4(source, k, quarter);
        y1 = y1 * twiddles.load(3 * k);
        y2 = y2 * twiddles.load(3 * k + k_lanes);
        y3 = y3 * twiddles.load(3 * k + 2 * k_lanes);
        store_transposed(output, 4 * k, y0, y1, y2, y3);
    }
}

/// The twiddles of legs 1 to 3 of a group, complex values that every lane shares.
class leg_twiddles {
public:
#if defined(__ARM_NEON)
    ZELVO_FORCE_INLINE explicit leg_twiddles(const float* values)
        : first_two_(vld1q_f32(values)), third_(vld1_f32(values + 4)) {}
#else
    ZELVO_FORCE_INLINE explicit leg_twiddles(const float* values)
        : legs_{broadcast(values), broadcast(values + 2), broadcast(values + 4)} {}
#endif

    /// The same bits as the product of complex4 values.
    template <int Leg>
    ZELVO_FORCE_INLINE complex4 turn(complex4 y) const {
#if defined(__ARM_NEON)
        // Multiplications by a lane spare the registers of broadcast copies.
        const float32x2_t w = Leg == 1   ? vget_low_f32(first_two_)
                              : Leg == 2 ? vget_high_f32(first_two_)
                                         : third_;
        return {vmlsq_lane_f32(vmulq_lane_f32(y.re, w, 0), y.im, w, 1),
                vmlaq_lane_f32(vmulq_lane_f32(y.re, w, 1), y.im, w, 0)};
#else
        return y * legs_[Leg - 1];
#endif
    }

private:
#if defined(__ARM_NEON)
    float32x4_t first_two_;
    float32x2_t third_;
#else
    std::array<complex4, 3> legs_;
#endif
};

/// Stores y0 to y3 at k, k + spacing, k + 2 spacing and k + 3 spacing.
template <class Sink>
ZELVO_FORCE_INLINE void store_spaced(Sink sink, ptrdiff_t k, ptrdiff_t spacing, complex4 y0, complex4 y1,
                                     complex4 y2, complex4 y3) {
    sink.store(k, y0);
    sink.store(k + spacing, y1);
    sink.store(k + 2 * spacing, y2);
    sink.store(k + 3 * spacing, y3);
}

#if defined(__arm__) && defined(__ARM_NEON)
/// Four complex4 values from their parts, interleaved, `spacing` complex values apart from `data` on.
ZELVO_FORCE_INLINE void store_spaced_parts(float* data, ptrdiff_t spacing, float32x4_t re0, float32x4_t im0,
                                           float32x4_t re1, float32x4_t im1, float32x4_t re2, float32x4_t im2,
                                           float32x4_t re3, float32x4_t im3) {
    // Two-way interleaving stores, each of a pair of registers that the compiler does not pair by itself.
    register float32x4_t r0 asm("q8") = re0;
    register float32x4_t i0 asm("q9") = im0;
    register float32x4_t r1 asm("q10") = re1;
    register float32x4_t i1 asm("q11") = im1;
    register float32x4_t r2 asm("q12") = re2;
    register float32x4_t i2 asm("q13") = im2;
    register float32x4_t r3 asm("q14") = re3;
    register float32x4_t i3 asm("q15") = im3;
    asm volatile("vst2.32 {d16-d19}, [%[data]], %[step]\n\t"
                 "vst2.32 {d20-d23}, [%[data]], %[step]\n\t"
                 "vst2.32 {d24-d27}, [%[data]], %[step]\n\t"
                 "vst2.32 {d28-d31}, [%[data]]"
                 : [data] "+r"(data)
                 : [step] "r"(2 * spacing * static_cast<ptrdiff_t>(sizeof(float))), "w"(r0), "w"(i0), "w"(r1),
                   "w"(i1), "w"(r2), "w"(i2), "w"(r3), "w"(i3)
                 : "memory");
}

ZELVO_FORCE_INLINE void store_spaced(interleaved_view<float> sink, ptrdiff_t k, ptrdiff_t spacing,
                                     complex4 y0, complex4 y1, complex4 y2, complex4 y3) {
    store_spaced_parts(&sink.re(k), spacing, y0.re, y0.im, y1.re, y1.im, y2.re, y2.im, y3.re, y3.im);
}

ZELVO_FORCE_INLINE void store_spaced(exchanged<interleaved_view<float>> sink, ptrdiff_t k, ptrdiff_t spacing,
                                     complex4 y0, complex4 y1, complex4 y2, complex4 y3) {
    store_spaced_parts(&sink.view.re(k), spacing, y0.im, y0.re, y1.im, y1.re, y2.im, y2.re, y3.im, y3.re);
}
#endif

template <class View>
ZELVO_FORCE_INLINE void store_spaced(scaled<View> sink, ptrdiff_t k, ptrdiff_t spacing, complex4 y0,
                                     complex4 y1, complex4 y2, complex4 y3) {
    store_spaced(sink.view, k, spacing, y0 * sink.gain, y1 * sink.gain, y2 * sink.gain, y3 * sink.gain);
}

/// Splits each of `count` interleaved transforms into four. Neighbouring lanes share their twiddles.
/// A `Count` other than 0 fixes the count, so that one vector a group needs no inner loop.
template <ptrdiff_t Count>
void middle_pass(packed_output output, packed_input input, const float* twiddles, ptrdiff_t n,
                 ptrdiff_t variable_count) {
    const ptrdiff_t count = Count != 0 ? Count : variable_count;
    const ptrdiff_t quarter = n / 4;
    for (ptrdiff_t start = 0; start < quarter; start += count, twiddles += 6) {
        const leg_twiddles w(twiddles);
        for (ptrdiff_t k = 0; k < count; k += k_lanes) {
            const auto [y0, y1, y2, y3] = dft4(input, start + k, quarter);
            store_spaced(output, 4 * start + k, count, y0, w.turn<1>(y1), w.turn<2>(y2), w.turn<3>(y3));
        }
    }
}

template <class Sink>
void last_pass4(Sink sink, packed_input input, ptrdiff_t n) {
    const ptrdiff_t quarter = n / 4;
    for (ptrdiff_t k = 0; k < quarter; k += k_lanes) {
        const auto [y0, y1, y2, y3] = dft4(input, k, quarter);
        store_spaced(sink, k, quarter, y0, y1, y2, y3);
    }
}

template <class Sink>
void last_pass8(Sink sink, packed_input input, ptrdiff_t n) {
    const Float4 sqrt_half(std::numbers::sqrt2_v<float> / 2);
    const ptrdiff_t eighth = n / 8;
    for (ptrdiff_t k = 0; k < eighth; k += k_lanes) {
        const auto even = dft4(input, k, 2 * eighth);
        const auto odd = dft4(input, k + eighth, 2 * eighth);
        sink.store(k, even[0] + odd[0]);
        sink.store(k + 4 * eighth, even[0] - odd[0]);
        sink.store(k + 2 * eighth, minus_i(even[2], odd[2]));
        sink.store(k + 6 * eighth, plus_i(even[2], odd[2]));
        const complex4 turned1 = minus_i(odd[1], odd[1]) * sqrt_half;
        sink.store(k + eighth, even[1] + turned1);
        sink.store(k + 5 * eighth, even[1] - turned1);
        const complex4 turned3 = plus_i(odd[3], odd[3]) * sqrt_half;
        sink.store(k + 3 * eighth, even[3] - turned3);
        sink.store(k + 7 * eighth, even[3] + turned3);
    }
}

/// The last pass needs no twiddles; its radix takes up an odd power of two.
template <class Sink>
void last_pass(Sink sink, const float* input, ptrdiff_t n) {
    if (std::countr_zero(static_cast<std::size_t>(n)) % 2 == 0)
        last_pass4(sink, {input}, n);
    else
        last_pass8(sink, {input}, n);
}

/// Takes every bin from 1 to n / 2, with its mirror image, from the spectrum of n packed sample pairs to
/// the spectrum of the 2 n samples, or back, times 2 `gain`.
template <bool Inverse, class Sink, class Source>
void cross_mirrored_bins(Sink sink, Source source, packed_input twiddles, ptrdiff_t n, Float4 gain) {
    for (ptrdiff_t k = 0; k < n / 2; k += k_lanes) {
        const complex4 low = source.load(k + 1);
        const complex4 high = reverse(source.load(n - k - k_lanes));
        const complex4 even = complex4{low.re + high.re, low.im - high.im} * gain;
        const complex4 twiddle = twiddles.load(k);
        const complex4 odd = complex4{low.re - high.re, low.im + high.im} *
                             complex4{twiddle.re * gain, twiddle.im * (Inverse ? -gain : gain)};
        sink.store(k + 1, even + odd);
        sink.store(n - k - k_lanes, reverse(complex4{even.re - odd.re, odd.im - even.im}));
    }
}

} // namespace

std::uint64_t vector_fft::table_size(int n) {
    // Two buffers of 2 n, 3 n / 2 for the first pass and less than n / 2 for the middle ones.
    return std::uint64_t{6} * n + 2 * k_buffer_gap;
}

vector_fft::vector_fft(int n, float* tables)
    : n_(n), buffers_{tables, tables + 2 * n_ + k_buffer_gap},
      first_twiddles_(buffers_[1] + 2 * n_ + k_buffer_gap), middle_twiddles_(first_twiddles_ + 3 * n_ / 2) {
    for (ptrdiff_t k = 0; k < n_ / 4; ++k) {
        const ptrdiff_t lane = k % k_lanes;
        for (ptrdiff_t leg = 1; leg < 4; ++leg)
            set(packed_output{first_twiddles_}, 3 * (k - lane) + (leg - 1) * k_lanes + lane,
                root_of_unity(k * leg, n_));
    }
    ptrdiff_t next = 0;
    for (ptrdiff_t length = n_ / 4; length > k_last_radix; length /= 4)
        for (ptrdiff_t k = 0; k < length / 4; ++k)
            for (ptrdiff_t leg = 1; leg < 4; ++leg)
                set(output_view{middle_twiddles_}, next++, root_of_unity(k * leg, length));
}

template <class Source>
int vector_fft::leading_passes(Source source) {
    first_pass({buffers_[0]}, source, {first_twiddles_}, n_);
    int current = 0;
    const float* twiddles = middle_twiddles_;
    for (ptrdiff_t length = n_ / 4, count = 4; length > k_last_radix; length /= 4, count *= 4) {
        if (count == k_lanes)
            middle_pass<k_lanes>({buffers_[1 - current]}, {buffers_[current]}, twiddles, n_, count);
        else
            middle_pass<0>({buffers_[1 - current]}, {buffers_[current]}, twiddles, n_, count);
        twiddles += length / 4 * 6;
        current = 1 - current;
    }
    return current;
}

void vector_fft::forward(float* dst, const float* src) {
    last_pass(output_view{dst}, buffers_[leading_passes(input_view{src})], n_);
}

void vector_fft::inverse(float* dst, const float* src) {
    const scaled<exchanged<output_view>> sink{{{dst}}, 1.0f / static_cast<float>(n_)};
    last_pass(sink, buffers_[leading_passes(exchanged<input_view>{{src}})], n_);
}

std::uint64_t vector_real_fft::table_size(int n) {
    return n / 2 + vector_fft::table_size(n / 2);
}

vector_real_fft::vector_real_fft(int n, float* tables) : twiddles_(tables), fft_(n / 2, tables + n / 2) {
    for (ptrdiff_t k = 1; k <= n / 4; ++k)
        set(packed_output{twiddles_}, k - 1, root_of_unity(k + n / 4, n));
}

template <class Spectrum>
void vector_real_fft::forward_into(Spectrum spectrum, const float* src) {
    const ptrdiff_t half = fft_.n_;
    const int current = fft_.leading_passes(input_view{src});
    float* spare = fft_.buffers_[1 - current];
    const planar_view<float> packed{spare, spare + half + k_buffer_gap};
    last_pass(packed, fft_.buffers_[current], half);

    cross_mirrored_bins<false>(spectrum, packed, {twiddles_}, half, 0.5f);
    spectrum.re(0) = packed.re(0) + packed.im(0);
    spectrum.re(half) = packed.re(0) - packed.im(0);
    spectrum.im(0) = spectrum.im(half) = 0.0f;
}

template <class Spectrum>
void vector_real_fft::inverse_from(float* dst, Spectrum spectrum) {
    const ptrdiff_t half = fft_.n_;
    const float gain = 0.5f / static_cast<float>(half);
    const planar_view<float> packed{fft_.buffers_[1], fft_.buffers_[1] + half + k_buffer_gap};
    packed.re(0) = (spectrum.re(0) + spectrum.re(half)) * gain;
    packed.im(0) = (spectrum.re(0) - spectrum.re(half)) * gain;
    cross_mirrored_bins<true>(packed, spectrum, {twiddles_}, half, gain);

    // The planar spectrum read with its parts exchanged.
    const int current =
        fft_.leading_passes(planar_view<const float>{packed.imaginary_parts, packed.real_parts});
    last_pass(exchanged<output_view>{{dst}}, fft_.buffers_[current], half);
}

void vector_real_fft::forward(float* interleaved, const float* src) {
    forward_into(output_view{interleaved}, src);
}

void vector_real_fft::forward(float* real_parts, float* imaginary_parts, const float* src) {
    forward_into(planar_view<float>{real_parts, imaginary_parts}, src);
}

void vector_real_fft::inverse(float* dst, const float* interleaved) {
    inverse_from(dst, input_view{interleaved});
}

void vector_real_fft::inverse(float* dst, const float* real_parts, const float* imaginary_parts) {
    inverse_from(dst, planar_view<const float>{real_parts, imaginary_parts});
}

} // namespace zdsp::fft
