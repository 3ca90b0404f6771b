/// The two 2 x 2 convolvers beside zita-convolver with the same partitions, by taps per path.
/// The aim is at most half of zita-convolver's time.
#include "dsp/convolution/MimoFftConvolver.h"
#include "tests/support/FilterBlobs.h"
#include "tests/support/Signals.h"
#include "zdsp/modules/sfx/sfx.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>

namespace {

using namespace zelvo::test;

constexpr int kBlockSize = 1024;
constexpr int kSfxBlockSize = zdsp::k_builtin_static_parameters.max_frames;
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

/// The sfx module, enabled, with a preset for both processing rates.
struct SfxModule {
    explicit SfxModule(size_t numTaps) {
        const Channels filters(4, noise(numTaps, 0.01));
        preset = wire::mimoPreset(filters, 0, 44100) + wire::mimoPreset(filters);
        zdsp_sfx_init(module);
        module->ops->set_float_param(module, zdsp::sfx::k_param_enable, 1.0f);
        module->ops->prepare(module, kChannels, kChannels, 48000, kSfxBlockSize);
        load();
    }
    ~SfxModule() { module->ops->close(module); }

    void load() const {
        module->ops->set_param(module, zdsp::sfx::k_filter_blob, preset.data(), preset.size());
    }

    std::vector<char> memory = std::vector<char>(zdsp_sfx_get_memory_size());
    zdsp_module* module = zdsp::as_module(memory.data());
    std::string preset;
};

void sfxModule(benchmark::State& state) {
    const SfxModule sfx(state.range(0));
    Channels input(kChannels, noise(kSfxBlockSize)), audio = input;
    auto channels = pointers(audio);
    auto io = zdsp::make_io_buffer(channels.data(), kChannels, kSfxBlockSize);
    for ([[maybe_unused]] auto iteration : state) {
        for (int channel = 0; channel < kChannels; ++channel)
            std::ranges::copy(input[channel], channels[channel]);
        sfx.module->ops->process(sfx.module, &io);
    }
}

/// Decoding and transforming a preset, which holds up a block.
void sfxModuleLoad(benchmark::State& state) {
    const SfxModule sfx(state.range(0));
    for ([[maybe_unused]] auto iteration : state)
        sfx.load();
}

void zitaConvolver(benchmark::State& state, int blockSize, unsigned options) {
    const auto numTaps = static_cast<int>(state.range(0));
    MimoFilterMatrix filters = randomMatrix(numTaps);
    Convproc convolver;
    convolver.set_options(options);
    // With one partition size, all the work is done on the calling thread.
    if (convolver.configure(kChannels, kChannels, numTaps, blockSize, blockSize, blockSize, 1.0f) != 0) {
        state.SkipWithError("configure failed");
        return;
    }
    for (int from = 0; from < kChannels; ++from)
        for (int to = 0; to < kChannels; ++to)
            convolver.impdata_create(from, to, 1, filters[from][to].data(), 0, numTaps);
    convolver.start_process(0, SCHED_OTHER);

    Channels input(kChannels, noise(blockSize)), output = input;
    for ([[maybe_unused]] auto iteration : state) {
        for (int channel = 0; channel < kChannels; ++channel)
            std::ranges::copy(input[channel], convolver.inpdata(channel));
        convolver.process(true);
        for (int channel = 0; channel < kChannels; ++channel)
            std::copy_n(convolver.outdata(channel), blockSize, output[channel].begin());
    }
    convolver.stop_process();
}

constexpr unsigned kTuned = Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE;

BENCHMARK(mimoFftConvolver)->Arg(4096)->Arg(16384);
BENCHMARK_CAPTURE(zitaConvolver, defaults, kBlockSize, 0)->Arg(4096)->Arg(16384);
BENCHMARK_CAPTURE(zitaConvolver, tuned, kBlockSize, kTuned)->Arg(4096)->Arg(16384);

BENCHMARK(sfxModule)->Arg(8192);
BENCHMARK_CAPTURE(zitaConvolver, sfx_defaults, kSfxBlockSize, 0)->Arg(8192);
BENCHMARK_CAPTURE(zitaConvolver, sfx_tuned, kSfxBlockSize, kTuned)->Arg(8192);
BENCHMARK(sfxModuleLoad)->Arg(8192);

} // namespace
