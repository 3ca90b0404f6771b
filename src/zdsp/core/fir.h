/// An FIR filter of one channel, with optional second-order sections in parallel that continue the
/// impulse response where the taps end. The owner keeps every array; running the init again resets.
#pragma once

#include <cstdint>

namespace zdsp {

/// A parallel section is (b0 + b1 z^-1) / (1 - m1 z^-1 - m2 z^-2), stored as b0, b1, m1, m2.
inline constexpr int k_fir_section_coefficients = 4;
inline constexpr int k_fir_section_states = 2;

} // namespace zdsp

struct zdsp_fir_taps {
    std::int32_t num_taps;
    /// The last `num_taps` inputs, oldest first, and room for a block behind them.
    float* history;
    /// The impulse response in reverse: the last tap meets the newest sample.
    const float* taps;
};

struct zdsp_fir_sections {
    std::int32_t num_sections;
    float* states;
    const float* coefficients;
};

struct zdsp_fir {
    zdsp_fir_sections sections;
    zdsp_fir_taps taps;
};

/// `history` holds `num_taps` + `max_block` floats, `states` two for each section.
void zdsp_fir_init(zdsp_fir* fir, std::int32_t num_taps, std::int32_t num_sections, const float* taps,
                   const float* section_coefficients, float* history, float* states, std::int32_t max_block);
/// At most `max_block` samples; input and output may be the same array.
void zdsp_fir_process(zdsp_fir* fir, const float* input, float* output, std::int32_t count);

void zdsp_fir_taps_init(zdsp_fir_taps* part, std::int32_t num_taps, const float* taps, float* history,
                        std::int32_t max_block);
/// Filters, then shifts. Returns the number of taps.
std::int32_t zdsp_fir_taps_process(zdsp_fir_taps* part, const float* input, float* output,
                                   std::int32_t count);
/// Leaves the input, delayed by the number of taps, at the front of the history until the shift.
void zdsp_fir_taps_filter(zdsp_fir_taps* part, const float* input, float* output, std::int32_t count);
void zdsp_fir_taps_shift(zdsp_fir_taps* part, std::int32_t count);

void zdsp_fir_sections_init(zdsp_fir_sections* part, std::int32_t num_sections, const float* coefficients,
                            float* states);
/// Adds to the output, which must be another array than the input.
void zdsp_fir_sections_process(zdsp_fir_sections* part, const float* input, float* output,
                               std::int32_t count);
