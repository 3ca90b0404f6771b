/// What the engine costs by itself: an empty stereo chain, through the C interface.

#include "tests/support/host/TestHost.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::test;

// `Sample` must be the type that holds one sample of `Format`, since the buffers reach the engine
// under that format alone.
template <class Sample, int Format>
void emptyChain(benchmark::State& state) {
    const auto sampleRate = static_cast<int>(state.range(0));
    // A block is 20 ms at every rate: 960 frames at 48000, 3840 at 192000.
    const int frames = sampleRate / 50;
    const TestHost host({});
    Zelvo_prepareToPlay(host.handle(), sampleRate, 2, frames, Format, Format, ZELVO_KEEP_PRESET);

    // Both channels lie interleaved in one array, hence twice the frames. The integer scale of
    // 30000 stays within the 32767 of 16 bits; the 24-bit case uses the same one.
    const Signal values = noise(2 * static_cast<size_t>(frames), std::is_integral_v<Sample> ? 30000.0 : 1.0);
    const std::vector<Sample> input(values.begin(), values.end());
    std::vector<Sample> output(input.size());
    // A refused block ends the run as an error, before any rate is reported.
    for ([[maybe_unused]] auto iteration : state)
        if (Zelvo_processBlock(host.handle(), input.data(), output.data(), frames) != ZELVO_OK)
            return state.SkipWithError("Zelvo_processBlock failed");
    state.counters["x_real_time"] = {static_cast<double>(frames) / sampleRate,
                                     benchmark::Counter::kIsIterationInvariantRate};
}

BENCHMARK(emptyChain<int16_t, ZELVO_FORMAT_INT16>)
    ->Name("empty_chain/int16")
    ->Arg(48000)
    ->Arg(96000)
    ->Arg(192000);
BENCHMARK(emptyChain<int32_t, ZELVO_FORMAT_INT24_IN_32>)->Name("empty_chain/int24_in_32")->Arg(48000);
BENCHMARK(emptyChain<float, ZELVO_FORMAT_FLOAT>)->Name("empty_chain/float")->Arg(48000);

} // namespace
