/// The biquad cascade and the FIR filter beside plain scalar loops, on stereo blocks of 256 frames.
/// The aim is a third of the plain loops' time or less.
#include "tests/support/Signals.h"
#include "zdsp/core/fir.h"
#include "zdsp/core/iir_bank.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zelvo::test;

namespace {

constexpr int kFrames = 256;
constexpr int kSections = 10;
constexpr int kTaps = 257;

void plainCascade(std::span<const zdsp::biquad_channel> channels, int numSections, int numFrames) {
    for (const zdsp::biquad_channel& channel : channels) {
        for (int i = 0; i < numFrames; ++i) {
            float x = channel.input[i];
            for (int k = 0; k < numSections; ++k) {
                const float* section = channel.coefficients + k * zdsp::k_biquad_coefficients;
                float* state = channel.state + k * zdsp::k_biquad_states;
                const float y = section[0] * x + state[0];
                state[0] = section[1] * x + section[3] * y + state[1];
                state[1] = section[2] * x + section[4] * y;
                x = y;
            }
            channel.output[i] = x;
        }
    }
}

void cascade(benchmark::State& state, decltype(zdsp::run_biquads)* run) {
    float coefficients[kSections][zdsp::k_biquad_coefficients];
    for (int k = 0; k < kSections; ++k) {
        const zdsp_iir_filter_parameters filter{
            zdsp_iir_filter_parameters_dtype_peak, static_cast<float>(30 << k), 3, 1, 2, true};
        zdsp_biquad_design(&filter, 48000, coefficients[k]);
    }
    const Signal input = noise(kFrames);
    Channels states(2, Signal(size_t{kSections} * zdsp::k_biquad_states));
    Channels outputs(2, Signal(kFrames));
    const zdsp::biquad_channel channels[] = {
        {&coefficients[0][0], states[0].data(), input.data(), outputs[0].data()},
        {&coefficients[0][0], states[1].data(), input.data(), outputs[1].data()}};
    for ([[maybe_unused]] auto iteration : state) {
        run(std::span(channels), kSections, kFrames);
        benchmark::ClobberMemory();
    }
}

std::int32_t plainFir(zdsp_fir_taps* fir, const float* input, float* output, std::int32_t count) {
    std::copy_n(input, count, fir->history + fir->num_taps);
    for (int i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < fir->num_taps; ++k)
            sum += fir->taps[k] * fir->history[i + 1 + k];
        output[i] = sum;
    }
    zdsp_fir_taps_shift(fir, count);
    return fir->num_taps;
}

void fir(benchmark::State& state, decltype(zdsp_fir_taps_process)* run) {
    const Signal taps = noise(kTaps);
    const Signal input = noise(kFrames);
    Signal output(kFrames);
    Channels histories(2, Signal(kTaps + kFrames));
    zdsp_fir_taps filters[2];
    for (int c = 0; c < 2; ++c)
        zdsp_fir_taps_init(&filters[c], kTaps, taps.data(), histories[c].data(), kFrames);
    for ([[maybe_unused]] auto iteration : state) {
        for (zdsp_fir_taps& filter : filters)
            run(&filter, input.data(), output.data(), kFrames);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(cascade, zdsp, zdsp::run_biquads);
BENCHMARK_CAPTURE(cascade, plain, plainCascade);
BENCHMARK_CAPTURE(fir, zdsp, zdsp_fir_taps_process);
BENCHMARK_CAPTURE(fir, plain, plainFir);

} // namespace
