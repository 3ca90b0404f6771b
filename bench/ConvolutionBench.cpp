/// The 2 x 2 MIMO convolver beside zita-convolver, both with 1024-frame partitions, by taps per path.
/// The aim is at most half of zita-convolver's time.
#include "dsp/convolution/MimoFftConvolver.h"
#include "tests/support/Signals.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>

namespace {

using namespace zelvo::test;

constexpr int kBlockSize = 1024;
constexpr int kChannels = 2;

MimoFilterMatrix randomMatrix(size_t numTaps) {
    return {{noise(numTaps, 0.01, 1), noise(numTaps, 0.01, 2)},
            {noise(numTaps, 0.01, 3), noise(numTaps, 0.01, 4)}};
}

void mimoFftConvolver(benchmark::State& state) {
    MimoFftConvolver convolver(2 * kBlockSize, kChannels, kChannels);
    convolver.loadFilters(randomMatrix(state.range(0)), false);
    Channels input(kChannels, noise(kBlockSize)), output = input;
    const auto inputs = pointers(input), outputs = pointers(output);
    for ([[maybe_unused]] auto iteration : state)
        convolver.process(inputs.data(), kBlockSize, kChannels, outputs.data(), kChannels, false);
}

void zitaConvolver(benchmark::State& state, unsigned options) {
    const auto numTaps = static_cast<int>(state.range(0));
    MimoFilterMatrix filters = randomMatrix(numTaps);
    Convproc convolver;
    convolver.set_options(options);
    // With one partition size, all the work is done on the calling thread.
    if (convolver.configure(kChannels, kChannels, numTaps, kBlockSize, kBlockSize, kBlockSize, 1.0f) != 0) {
        state.SkipWithError("configure failed");
        return;
    }
    for (int from = 0; from < kChannels; ++from)
        for (int to = 0; to < kChannels; ++to)
            convolver.impdata_create(from, to, 1, filters[from][to].data(), 0, numTaps);
    convolver.start_process(0, SCHED_OTHER);

    Channels input(kChannels, noise(kBlockSize)), output = input;
    for ([[maybe_unused]] auto iteration : state) {
        for (int channel = 0; channel < kChannels; ++channel)
            std::ranges::copy(input[channel], convolver.inpdata(channel));
        convolver.process(true);
        for (int channel = 0; channel < kChannels; ++channel)
            std::copy_n(convolver.outdata(channel), kBlockSize, output[channel].begin());
    }
    convolver.stop_process();
}

BENCHMARK(mimoFftConvolver)->Arg(4096)->Arg(16384);
BENCHMARK_CAPTURE(zitaConvolver, defaults, 0)->Arg(4096)->Arg(16384);
BENCHMARK_CAPTURE(zitaConvolver, tuned, Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE)
    ->Arg(4096)
    ->Arg(16384);

} // namespace
