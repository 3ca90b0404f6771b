/// The sum of bin-wise products of planar spectra (see fft.h): the inner loop of partitioned convolution.
/// A short-lived object on the audio thread's stack; it owns no memory.
///
///     spectrum_accumulator accumulator(sum, nfft);
///     for (int p = 0; p < partitions; ++p)
///         accumulator.add_product(filter[p], history[p]);
///     fft_c2r_planar(output, accumulator.finish(), plan);
#pragma once

#include <array>

namespace zdsp {

class spectrum_accumulator {
public:
    /// `sum` has room for a planar spectrum of `nfft` points; what it holds is overwritten.
    spectrum_accumulator(float* sum, int nfft);

    /// Both spectra must stay unchanged until `finish`.
    void add_product(const float* a, const float* b) {
        if (num_queued_ == k_batch_size)
            flush();
        queue_[num_queued_++] = {a, b};
    }

    /// Completes the sum, which is zero without any product, and returns it.
    float* finish();

private:
    /// Products are summed in registers, so many at a time, which spares loads and stores of the sum.
    static constexpr int k_batch_size = 4;

    struct product {
        const float* a;
        const float* b;
    };

    void flush();
    template <int Count>
    void sum_queue();

    float* sum_;
    int padded_bins_;
    std::array<product, k_batch_size> queue_{};
    int num_queued_ = 0;
    bool has_sum_ = false;
};

} // namespace zdsp
