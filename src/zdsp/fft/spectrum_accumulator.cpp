#include "zdsp/fft/spectrum_accumulator.h"

#include "zdsp/fft/complex4.h"
#include "zdsp/fft/fft.h"

#include <algorithm>
#include <cstddef>

namespace zdsp {

spectrum_accumulator::spectrum_accumulator(float* sum, int nfft)
    : sum_(sum), padded_bins_(planar_spectrum_size(nfft) / 2) {}

float* spectrum_accumulator::finish() {
    if (num_queued_ > 0)
        flush();
    if (!has_sum_)
        std::fill_n(sum_, 2 * padded_bins_, 0.0f);
    return sum_;
}

namespace {

/// A plain function, forced inline, so that the sum, the size and the pointers stay in registers: the
/// pointers move on, which spares an address computation for each load.
template <int Count, bool AddsToSum>
ZELVO_FORCE_INLINE void sum_products(float* sum, std::array<const float*, 2 * Count> parts,
                                     std::ptrdiff_t bins) {
    const auto view = [bins](const float* spectrum) {
        return planar_view<const float>{spectrum, spectrum + bins};
    };
    float* sum_parts = sum;
    for (std::ptrdiff_t k = 0; k < bins; k += zelvo::simd::kLanes) {
        complex4 total = view(parts[0]).load(0) * view(parts[1]).load(0);
#pragma GCC unroll 4
        for (int i = 1; i < Count; ++i)
            total = total + view(parts[2 * i]).load(0) * view(parts[2 * i + 1]).load(0);
        const planar_view<float> out{sum_parts, sum_parts + bins};
        if constexpr (AddsToSum)
            total = out.load(0) + total;
        out.store(0, total);
#pragma GCC unroll 8
        for (auto& part : parts)
            part += zelvo::simd::kLanes;
        sum_parts += zelvo::simd::kLanes;
    }
}

} // namespace

template <int Count>
void spectrum_accumulator::sum_queue() {
    std::array<const float*, 2 * Count> factors{};
    for (int i = 0; i < Count; ++i) {
        factors[2 * i] = queue_[i].a;
        factors[2 * i + 1] = queue_[i].b;
    }
    // One loop for each case, since a choice between two sums inside it would go through memory.
    if (has_sum_)
        sum_products<Count, true>(sum_, factors, padded_bins_);
    else
        sum_products<Count, false>(sum_, factors, padded_bins_);
}

void spectrum_accumulator::flush() {
    using self = spectrum_accumulator;
    static constexpr std::array<void (self::*)(), k_batch_size> k_kernels{
        &self::sum_queue<1>, &self::sum_queue<2>, &self::sum_queue<3>, &self::sum_queue<4>};
    (this->*k_kernels[num_queued_ - 1])();
    num_queued_ = 0;
    has_sum_ = true;
}

} // namespace zdsp
