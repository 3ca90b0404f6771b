/// The four-lane transforms for powers of two. A first radix-4 pass splits the work into four transforms of
/// a quarter of the size, which then run side by side, one a lane, in self-sorting (Stockham) passes.
/// Every transform reads all its source before it writes, so all work in place. Inverses carry the 1/n.
#pragma once

#include "zdsp/fft/planning.h"

#include <array>

namespace zdsp::fft {

class vector_fft {
public:
    static constexpr int k_min_size = 16;

    static constexpr bool supports(int n) { return n >= k_min_size && is_power_of_two(n); }
    static std::uint64_t table_size(int n);

    vector_fft(int n, float* tables);

    /// Both take and give interleaved complex values.
    void forward(float* dst, const float* src);
    void inverse(float* dst, const float* src);

private:
    friend class vector_real_fft;

    /// Runs all passes but the last and returns the index of the buffer that holds the result.
    /// The source may lie in buffer 1.
    template <class Source>
    int leading_passes(Source source);

    std::ptrdiff_t n_;
    std::array<float*, 2> buffers_;
    float* first_twiddles_;
    float* middle_twiddles_;
};

/// A real transform as a complex one of half the size.
class vector_real_fft {
public:
    static constexpr int k_min_size = 2 * vector_fft::k_min_size;

    static constexpr bool supports(int n) { return n >= k_min_size && is_power_of_two(n); }
    static std::uint64_t table_size(int n);

    vector_real_fft(int n, float* tables);

    void forward(float* interleaved, const float* src);
    void forward(float* real_parts, float* imaginary_parts, const float* src);
    void inverse(float* dst, const float* interleaved);
    void inverse(float* dst, const float* real_parts, const float* imaginary_parts);

private:
    template <class Spectrum>
    void forward_into(Spectrum spectrum, const float* src);
    template <class Spectrum>
    void inverse_from(float* dst, Spectrum spectrum);

    float* twiddles_;
    vector_fft fft_;
};

} // namespace zdsp::fft
