/// The biquad cascade and the FIR filter beside plain scalar loops, on stereo blocks of 256 frames.
/// The aim is a third of the plain loops' time or less.
#include "bench/Work.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::bench;

void cascade(benchmark::State& state, BiquadCascade::Run run) {
    const BiquadCascade filters(run);
    for ([[maybe_unused]] auto iteration : state) {
        filters.step();
        benchmark::ClobberMemory();
    }
}

void fir(benchmark::State& state, FirFilter::Run run) {
    FirFilter filter(run);
    for ([[maybe_unused]] auto iteration : state) {
        filter.step();
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(cascade, zdsp, zdsp::run_biquads);
BENCHMARK_CAPTURE(cascade, plain, BiquadCascade::plainLoop);
BENCHMARK_CAPTURE(fir, zdsp, zdsp_fir_taps_process);
BENCHMARK_CAPTURE(fir, plain, FirFilter::plainLoop);

} // namespace
