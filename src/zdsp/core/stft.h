/// Short-time Fourier analysis and overlap-add synthesis, with a sine window both ways. The owner works on
/// the spectra in a callback; one that changes nothing makes the engine a pure delay.
/// Order of calls: size query, init, set_channels, reset, process, close. One thread at a time.
#pragma once

#include "zdsp/core/status.h"
#include "zdsp/fft/fft.h"

#include <cstdint>

inline constexpr int ZDSP_STFT_MAX_CHANNELS = 8;

struct zdsp_stft_config {
    std::int32_t num_inputs;
    std::int32_t num_outputs;
    /// 512, 1024 or 2048.
    std::int32_t fft_size;
};

/// Called once a hop. It finds the unscaled spectra of the active inputs in the first slots and leaves those
/// of the active outputs there. There are max(inputs, outputs) slots.
using zdsp_stft_spectrum_callback = void (*)(void* context, zdsp_complex** spectra, int num_bins);

struct zdsp_stft;

std::uint32_t zdsp_stft_get_memory_size(const zdsp_stft_config* config);

/// Fails, leaving `*handle` unwritten and nothing to close, for an invalid configuration or without memory
/// for the FFT plan. The hop starts at 256.
zdsp_status zdsp_stft_init(zdsp_stft** handle, const zdsp_stft_config* config,
                           zdsp_stft_spectrum_callback callback, void* context, std::int8_t** running);

/// Refuses a block size below 1 and more channels than were configured.
zdsp_status zdsp_stft_set_channels(zdsp_stft* self, int num_inputs, int num_outputs, int sample_rate,
                                   int block_size);
/// Ignores more outputs than were configured. One that returns to use starts from silence.
void zdsp_stft_set_output_channels(zdsp_stft* self, int num_outputs);
/// Returns 1, changing nothing, unless the hop divides the FFT size into at least two parts.
int zdsp_stft_set_hop(zdsp_stft* self, int hop);

void zdsp_stft_reset(zdsp_stft* self);

/// Works in place. The output is seamless as long as `num_frames` is a multiple of gcd(block size, hop).
void zdsp_stft_process(zdsp_stft* self, const float* const* inputs, float* const* outputs, int num_frames);

zdsp_status zdsp_stft_close(zdsp_stft* self);

int zdsp_stft_get_output_capacity(const zdsp_stft* self);
/// The FFT size less gcd(block size, hop); the FFT size while the block size is unknown.
int zdsp_stft_get_latency(const zdsp_stft* self);
int zdsp_stft_get_num_bins(const zdsp_stft* self);
int zdsp_stft_get_hop(const zdsp_stft* self);
/// The reciprocal of the window's RMS value.
float zdsp_stft_get_window_norm(const zdsp_stft* self);
