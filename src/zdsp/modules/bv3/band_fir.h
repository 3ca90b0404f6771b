/// An FIR filter of one channel that keeps its own copy of the taps, and the latency stated for them.
#pragma once

#include "zdsp/core/fir.h"

#include <array>
#include <cstdint>

struct zdsp_band_fir {
    static constexpr std::int32_t k_max_taps = 512;
    static constexpr std::int32_t k_max_block = 256;

    /// Points into the two arrays.
    zdsp_fir_taps filter;
    std::array<float, k_max_taps> reversed_taps;
    std::array<float, k_max_taps + k_max_block> history;
    /// In samples at the filter's rate.
    std::int32_t latency;
};

std::uint32_t zdsp_band_fir_get_memory_size();
void zdsp_band_fir_init(zdsp_band_fir** handle, const float* taps, std::int32_t count, std::int32_t latency,
                        std::int8_t** running);

/// Takes an impulse response of at most `k_max_taps` samples, in its natural order, and starts from rest.
void zdsp_band_fir_set_taps(zdsp_band_fir* fir, const float* taps, std::int32_t count, std::int32_t latency);
void zdsp_band_fir_reset(zdsp_band_fir* fir);

/// At most `k_max_block` samples.
void zdsp_band_fir_process(zdsp_band_fir* fir, const float* input, float* output, std::int32_t count);
std::int32_t zdsp_band_fir_get_latency(const zdsp_band_fir* fir);
