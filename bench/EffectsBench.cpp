/// Every registered effect with its example preset at 48 kHz, through the C interface: on music, and on the
/// silence after it, where decaying filter states would turn subnormal.

#include "engine/PluginRegistry.h"
#include "tests/support/host/Examples.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::test;

constexpr int kSampleRate = 48000;
constexpr int kBlock = TestHost::kEngineBlock;
constexpr size_t kLoopBlocks = 94; // two seconds

void playExample(benchmark::State& state, const std::string& type, bool silentTail) {
    const EffectExample example = loadExample(type);
    TestHost host(example.tuning);
    host.prepare(kSampleRate, example.inputChannels);
    Zelvo_setVolume(host.handle(), 0.5f);

    Channels input = musicLike(example.inputChannels, kLoopBlocks * kBlock);
    Channels output = host.process(input);
    if (silentTail) {
        input.assign(input.size(), Signal(kLoopBlocks * kBlock));
        host.process(input);
    }

    std::vector<std::vector<float*>> blocks;
    for (size_t block = 0; block < kLoopBlocks; ++block)
        blocks.push_back(pointers(input, block * kBlock));
    std::vector<float*> destination = pointers(output);

    size_t next = 0;
    for ([[maybe_unused]] auto iteration : state)
        if (Zelvo_processBlock(host.handle(), blocks[next++ % kLoopBlocks].data(), destination.data(),
                               kBlock) != ZELVO_OK)
            return state.SkipWithError("Zelvo_processBlock failed");
    state.counters["x_real_time"] = {double{kBlock} / kSampleRate,
                                     benchmark::Counter::kIsIterationInvariantRate};
}

[[maybe_unused]] const bool registered = [] {
    for (const juce::String& name : PluginRegistry::getTypeNames()) {
        const std::string type = name.toStdString();
        benchmark::RegisterBenchmark((type + "/music").c_str(), playExample, type, false);
        benchmark::RegisterBenchmark((type + "/silent_tail").c_str(), playExample, type, true);
    }
    return true;
}();

} // namespace
