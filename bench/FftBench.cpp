/// The real FFT beside FFTW with measured plans. The aim is at most 1.5 times FFTW's time. FFTW's inverse
/// puts back the spectrum that it may overwrite, and bench/report takes fftwRefill's time away from it.
#include "bench/Work.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::bench;

void zdspRealFft(benchmark::State& state, bool inverse) {
    const ZdspRealFft fft(static_cast<int>(state.range(0)), inverse);
    for ([[maybe_unused]] auto iteration : state)
        fft.step();
}

void fftwRealFft(benchmark::State& state, bool inverse) {
    const FftwRealFft fft(static_cast<int>(state.range(0)), inverse, FFTW_MEASURE);
    for ([[maybe_unused]] auto iteration : state)
        fft.step();
}

void fftwRefill(benchmark::State& state) {
    const FftwRealFft fft(static_cast<int>(state.range(0)), true, FFTW_ESTIMATE);
    for ([[maybe_unused]] auto iteration : state)
        fft.refill();
}

BENCHMARK_CAPTURE(zdspRealFft, forward, false)->RangeMultiplier(2)->Range(512, 4096);
BENCHMARK_CAPTURE(fftwRealFft, forward, false)->RangeMultiplier(2)->Range(512, 4096);
BENCHMARK_CAPTURE(zdspRealFft, inverse, true)->RangeMultiplier(2)->Range(512, 4096);
BENCHMARK_CAPTURE(fftwRealFft, inverse, true)->RangeMultiplier(2)->Range(512, 4096);
BENCHMARK(fftwRefill)->RangeMultiplier(2)->Range(512, 4096);

} // namespace
