/// FIR decimation and interpolation of one channel by a whole factor, at the cost of the low rate.
/// Coefficients are an impulse response in reverse. The owner keeps them and the history.
#pragma once

#include <cstdint>

namespace zdsp {

/// The result of a set-up whose factor, taps and block size do not fit together.
inline constexpr std::int32_t k_multirate_mismatch = -2;

} // namespace zdsp

struct zdsp_polyphase_state {
    const float* coefficients;
    /// The last `length` - 1 inputs, and room for a block behind them.
    float* history;
    /// The taps of a decimator; the taps for each phase of an interpolator.
    std::int32_t length;
    std::int32_t factor;
};

/// The factor must divide the block size. Clears `num_taps` + `block_size` - 1 floats of history.
std::int32_t zdsp_polyphase_decimator_init(zdsp_polyphase_state* state, std::int32_t num_taps,
                                           std::int32_t factor, const float* coefficients, float* history,
                                           std::int32_t block_size);
/// The factor must divide the taps, which the caller scales by it to keep the level.
/// Clears `num_taps` / `factor` + `block_size` - 1 floats of history.
std::int32_t zdsp_polyphase_interpolator_init(zdsp_polyphase_state* state, std::int32_t factor,
                                              std::int32_t num_taps, const float* coefficients,
                                              float* history, std::int32_t block_size);

// Both take `count` inputs and may work in place.
void zdsp_polyphase_decimate(zdsp_polyphase_state* state, const float* input, float* output,
                             std::int32_t count);
void zdsp_polyphase_interpolate(zdsp_polyphase_state* state, const float* input, float* output,
                                std::int32_t count);
