/// How long loading a preset holds the engine lock, and with it a block: the time that is reported leaves out
/// what an effect does beforehand, outside the lock.

#include "engine/PluginRegistry.h"
#include "framework/ZelvoPluginProcessor.h"
#include "tests/support/host/Examples.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::test;

// Each iteration plans the preload, runs it with the clock stopped, then times the handover and
// the setting of the values. A non-empty `procMode` replaces the preset's own.
void loadExamplePreset(benchmark::State& state, const std::string& type, const std::string& procMode) {
    const EffectExample example = loadExample(type);
    TestHost host(example.tuning);
    host.prepare(48000, example.inputChannels);
    ZelvoPluginProcessor& effect = host.processor();
    const auto values = juce::parseXML(juce::String(example.tuning.preset));
    if (!procMode.empty())
        values->setAttribute("procMode", juce::String(procMode));
    // Holds a bare pointer to `values`, which has to outlive it. The rate and channel counts are
    // those that `prepare` has just set.
    const ZelvoPluginProcessor::PresetPreview preview{values.get(), effect.getSampleRate(),
                                                      effect.getTotalNumInputChannels(),
                                                      effect.getTotalNumOutputChannels()};

    // Lives outside the loop, so the previous iteration's handover is released by the assignment
    // below, while the clock is stopped.
    ZelvoPluginProcessor::Handover handover;
    for ([[maybe_unused]] auto iteration : state) {
        // May come back empty, in which case there is no handover and only the planning and
        // `applyTo` are timed.
        const ZelvoPluginProcessor::Preload preload = effect.planPreload(preview);
        state.PauseTiming();
        handover = preload ? preload() : nullptr;
        state.ResumeTiming();
        if (handover)
            handover();
        preview.applyTo(effect);
    }
}

// The count is fixed because the library would otherwise repeat until enough timed work had
// gathered, and the paused preloads do not count towards that.
void add(const std::string& name, const std::string& type, const std::string& procMode) {
    benchmark::RegisterBenchmark(name.c_str(), loadExamplePreset, type, procMode)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
}

// The initialiser runs before `main`, so the benchmarks are registered by the time the library
// looks for them.
[[maybe_unused]] const bool registered = [] {
    for (const juce::String& name : PluginRegistry::getTypeNames())
        add(name.toStdString(), name.toStdString(), "");
    add("BrontaEQ/zero_phase_fir", "BrontaEQ", "1");
    return true;
}();

} // namespace
