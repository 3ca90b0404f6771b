#include "zdsp/fft/spectrum_accumulator.h"

#include "zdsp/fft/complex4.h"
#include "zdsp/fft/fft.h"

#include <algorithm>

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

template <int Count>
void spectrum_accumulator::sum_queue() {
    // Local copies, since the compiler must assume that a vector store changes any member.
    const auto queue = queue_;
    const bool has_sum = has_sum_;
    const std::ptrdiff_t bins = padded_bins_;
    const planar_view<float> sum{sum_, sum_ + bins};
    const auto view = [bins](const float* spectrum) {
        return planar_view<const float>{spectrum, spectrum + bins};
    };
    for (std::ptrdiff_t k = 0; k < bins; k += zelvo::simd::kLanes) {
        complex4 total = view(queue[0].a).load(k) * view(queue[0].b).load(k);
#pragma GCC unroll 4
        for (int i = 1; i < Count; ++i)
            total = total + view(queue[i].a).load(k) * view(queue[i].b).load(k);
        sum.store(k, has_sum ? sum.load(k) + total : total);
    }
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
