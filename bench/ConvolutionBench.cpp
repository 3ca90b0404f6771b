/// The two 2 x 2 convolvers beside zita-convolver with the same partitions, by taps per path.
/// The aim is at most half of zita-convolver's time.
#include "bench/Work.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::bench;

void mimoFftConvolver(benchmark::State& state) {
    MimoConvolution convolution(state.range(0));
    for ([[maybe_unused]] auto iteration : state)
        convolution.step();
}

void sfxModule(benchmark::State& state) {
    SfxModule sfx(state.range(0));
    for ([[maybe_unused]] auto iteration : state)
        sfx.step();
}

/// Decoding and transforming a preset, which holds up a block.
void sfxModuleLoad(benchmark::State& state) {
    const SfxModule sfx(state.range(0));
    for ([[maybe_unused]] auto iteration : state)
        sfx.load();
}

void zitaConvolver(benchmark::State& state, int blockSize, unsigned options) {
    ZitaConvolution convolution(static_cast<int>(state.range(0)), blockSize, options);
    if (!convolution.configured())
        return state.SkipWithError("configure failed");
    for ([[maybe_unused]] auto iteration : state)
        convolution.step();
}

constexpr int kBlockSize = MimoConvolution::kBlock;
constexpr int kSfxBlockSize = SfxModule::kBlock;
constexpr unsigned kTuned = Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE;

BENCHMARK(mimoFftConvolver)->Arg(4096)->Arg(16384);
BENCHMARK_CAPTURE(zitaConvolver, defaults, kBlockSize, 0)->Arg(4096)->Arg(16384);
BENCHMARK_CAPTURE(zitaConvolver, tuned, kBlockSize, kTuned)->Arg(4096)->Arg(16384);

BENCHMARK(sfxModule)->Arg(8192);
BENCHMARK_CAPTURE(zitaConvolver, sfx_defaults, kSfxBlockSize, 0)->Arg(8192);
BENCHMARK_CAPTURE(zitaConvolver, sfx_tuned, kSfxBlockSize, kTuned)->Arg(8192);
BENCHMARK(sfxModuleLoad)->Arg(8192);

} // namespace
