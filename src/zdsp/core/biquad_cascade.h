/// Second-order sections in series, in transposed direct form II:
///
///     y = b0 x + s1,   s1 = b1 x + c1 y + s2,   s2 = b2 x + c2 y
///
/// A section is the five floats b0, b1, b2, c1, c2, where c1 = -a1 and c2 = -a2; its state is s1, s2.
#pragma once

#include <cstdint>
#include <span>

namespace zdsp {

inline constexpr int k_biquad_coefficients = 5;
inline constexpr int k_biquad_states = 2;

/// The arrays of one channel. Channels may share coefficients; `input` and `output` may be the same.
struct biquad_channel {
    const float* coefficients;
    float* state;
    const float* input;
    float* output;
};

/// Runs every channel through its `num_sections` sections; none copies the input. The result is that of
/// the recurrence above, however the signal is cut into blocks. Channels run in pairs, so one call
/// for all of them is faster than a call for each.
void run_biquads(std::span<const biquad_channel> channels, std::int32_t num_sections,
                 std::int32_t num_frames);

} // namespace zdsp

/// One channel's chain, over arrays that its owner keeps.
struct zdsp_biquad_cascade {
    std::int32_t num_sections;
    float* state;
    const float* coefficients;
};

/// Clears the state.
void zdsp_biquad_cascade_init(zdsp_biquad_cascade* cascade, std::int32_t num_sections,
                              const float* coefficients, float* state);
void zdsp_biquad_cascade_process(zdsp_biquad_cascade* cascade, const float* input, float* output,
                                 std::int32_t num_frames);
