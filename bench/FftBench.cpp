/// The real FFT beside FFTW with measured plans. The aim is at most 1.5 times FFTW's time.
#include "tests/support/Signals.h"
#include "zdsp/fft/fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdlib>

namespace {

/// Noise and room for its spectrum, aligned as FFTW likes them.
struct Buffers {
    explicit Buffers(const benchmark::State& state) : n(static_cast<int>(state.range(0))) {}
    Buffers(const Buffers&) = delete;
    ~Buffers() {
        fftwf_free(samples);
        fftwf_free(bins);
    }

    void fill() const {
        std::ranges::copy(zelvo::test::noise(n), samples);
        std::ranges::copy(zelvo::test::noise(n + 2), &bins[0][0]);
    }

    int n;
    float* samples = fftwf_alloc_real(n);
    fftwf_complex* bins = fftwf_alloc_complex(n / 2 + 1);
};

void zdspRealFft(benchmark::State& state, bool inverse) {
    const Buffers buffers(state);
    auto* bins = reinterpret_cast<zdsp_complex*>(buffers.bins);
    zdsp_fft_r2c_plan* plan = zdsp_fft_alloc_r2c(buffers.n);
    buffers.fill();
    for ([[maybe_unused]] auto iteration : state) {
        if (inverse)
            zdsp_fft_c2r(buffers.samples, bins, plan);
        else
            zdsp_fft_r2c(bins, buffers.samples, plan);
    }
    std::free(plan);
}

void fftwRealFft(benchmark::State& state, bool inverse) {
    const Buffers buffers(state);
    // Like ours, both directions keep their input; otherwise repeated runs would end in infinities.
    constexpr unsigned kFlags = FFTW_MEASURE | FFTW_PRESERVE_INPUT;
    fftwf_plan plan = inverse ? fftwf_plan_dft_c2r_1d(buffers.n, buffers.bins, buffers.samples, kFlags)
                              : fftwf_plan_dft_r2c_1d(buffers.n, buffers.samples, buffers.bins, kFlags);
    buffers.fill();
    for ([[maybe_unused]] auto iteration : state)
        fftwf_execute(plan);
    fftwf_destroy_plan(plan);
}

BENCHMARK_CAPTURE(zdspRealFft, forward, false)->RangeMultiplier(2)->Range(512, 4096);
BENCHMARK_CAPTURE(fftwRealFft, forward, false)->RangeMultiplier(2)->Range(512, 4096);
BENCHMARK_CAPTURE(zdspRealFft, inverse, true)->RangeMultiplier(2)->Range(512, 4096);
BENCHMARK_CAPTURE(fftwRealFft, inverse, true)->RangeMultiplier(2)->Range(512, 4096);

} // namespace
