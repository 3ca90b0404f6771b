/// The blocks that the Brontavox family and BrontaEQ are made of, in multiples of real time at 48 kHz.
#include "dsp/biquad/FiltersContainer.h"
#include "dsp/resampler/FirResampler.h"
#include "effects/brontavox/stages/DynamicsProcessor.h"
#include "effects/brontavox/stages/SoftClipperProcessor.h"
#include "effects/brontavox/stages/WaveShaperProcessor.h"
#include "support/FlushToZero.h"
#include "tests/support/Parameters.h"
#include "tests/support/Signals.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelvo::test;

constexpr int kRate = 48000;
constexpr int kBlockSize = 1024;

// Times `process` over one block per iteration, with denormal flushing held for the whole loop.
// The noise is made once and copied in again each time, so the copying is part of the measured
// time.
template <class Process>
void measure(benchmark::State& state, int numChannels, Process process) {
    const Signal input = noise(kBlockSize, 0.9);
    juce::AudioBuffer<float> buffer(numChannels, kBlockSize);
    const zelvo::FlushToZero flushToZero;
    for ([[maybe_unused]] auto iteration : state) {
        // `process` works in place, so without this refill each iteration would start from the
        // previous one's output and the level would drift from run to run.
        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom(c, 0, input.data(), kBlockSize);
        process(buffer);
    }
    // The library multiplies the value by the iterations and divides by the time taken. A block is
    // 1024 / 48000 = 21.3 ms of audio, so an iteration of 0.1 ms reports about 213.
    state.counters["realTime"] = {double{kBlockSize} / kRate, benchmark::Counter::kIsIterationInvariantRate};
}

// Sets the channel counts before `prepareToPlay`, so that the stage prepares for the layout that
// `measure` then feeds it. The MIDI buffer stays empty; `processBlock` just needs one.
void measureStage(benchmark::State& state, ZelvoPluginProcessor& stage, int numChannels) {
    stage.setPlayConfigDetails(numChannels, numChannels, kRate, kBlockSize);
    stage.prepareToPlay(kRate, kBlockSize);
    juce::MidiBuffer midi;
    measure(state, numChannels, [&](juce::AudioBuffer<float>& buffer) { stage.processBlock(buffer, midi); });
}

void tenFiltersInStereo(benchmark::State& state) {
    FiltersContainer filters(nullptr);
    // The cascades have to exist before the loop below can load settings into them by index.
    for (int i = 0; i < 10; ++i)
        filters.addCascade();
    GroupHost host(filters);
    for (int i = 0; i < filters.getNumCascades(); ++i)
        loadSettings(filters.getCascade(i), "enabled='1' gaindB='1'");
    filters.prepare(kRate, kBlockSize, 2);
    measure(state, 2, [&](juce::AudioBuffer<float>& buffer) {
        filters.process(buffer.getArrayOfWritePointers(), 2, kBlockSize);
    });
}

// Each band gets a channel of its own: `numBands` is also the channel count of the buffer, so six
// bands are measured on six channels of the same noise.
void dynamics(benchmark::State& state, int numBands, int tickSize, const char* settings) {
    DynamicsProcessor stage(nullptr, true, numBands, tickSize, false, false);
    for (int band = 0; band < numBands; ++band)
        loadSettings(stage.getDynamics().getBand(band),
                     juce::String("bypass='0' threshold='-12' ") + settings);
    measureStage(state, stage, numBands);
}

void softClipper(benchmark::State& state) {
    SoftClipperProcessor stage(nullptr, true, true, 1);
    loadSettings(stage, "", "<sc bypass='0'/>");
    measureStage(state, stage, 1);
}

void levelledWaveShaper(benchmark::State& state) {
    WaveShaperProcessor stage(nullptr, true, 1);
    loadSettings(stage, "", "<ws bypass='0' cliptype='6'/>");
    measureStage(state, stage, 1);
}

void resamplerRoundTrip(benchmark::State& state) {
    FirResampler resampler;
    resampler.prepare(kBlockSize, 4, 1, kRate);
    // Both directions run on the same buffer in one iteration, so the figure covers the pair and
    // not either half.
    measure(state, 1, [&](juce::AudioBuffer<float>& buffer) {
        resampler.downsample(buffer.getArrayOfWritePointers());
        resampler.upsample(buffer.getArrayOfWritePointers());
    });
}

BENCHMARK(tenFiltersInStereo);
BENCHMARK_CAPTURE(dynamics, limiter, 1, 8, "operatingMode='2' clipControlEnabled='1'");
// This case and the next differ only in `gainFilterEnable`, so the gap between them is the cost of
// that setting over six bands.
BENCHMARK_CAPTURE(dynamics, sixCompressors, 6, 32, "");
BENCHMARK_CAPTURE(dynamics, sixCompressorsWithGainFilter, 6, 32, "gainFilterEnable='1'");
BENCHMARK(softClipper);
BENCHMARK(levelledWaveShaper);
BENCHMARK(resamplerRoundTrip);

} // namespace
