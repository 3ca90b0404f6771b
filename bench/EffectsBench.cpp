/// Every registered effect with its example preset, and every example chain, at 48 kHz through the C
/// interface: on music, and on the silence after it, where decaying filter states would turn subnormal.

#include "bench/Player.h"
#include "engine/PluginRegistry.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::bench;

using MakePlayer = Player (*)(const std::string& name);

void play(benchmark::State& state, MakePlayer makePlayer, const std::string& name, bool silentTail) {
    Player player = makePlayer(name);
    if (silentTail)
        player.fallSilent();
    for ([[maybe_unused]] auto iteration : state)
        player.playBlock();
    state.counters["x_real_time"] = {double{kBlock} / kSampleRate,
                                     benchmark::Counter::kIsIterationInvariantRate};
}

void registerExample(MakePlayer makePlayer, const std::string& name) {
    benchmark::RegisterBenchmark((name + "/music").c_str(), play, makePlayer, name, false);
    benchmark::RegisterBenchmark((name + "/silent_tail").c_str(), play, makePlayer, name, true);
}

[[maybe_unused]] const bool registered = [] {
    for (const char* configuration : kExampleChains)
        registerExample(Player::ofChain, configuration);
    for (const juce::String& type : PluginRegistry::getTypeNames())
        registerExample(Player::ofEffect, type.toStdString());
    return true;
}();

} // namespace
