/// Convolves several inputs with a matrix of long FIR filters: uniformly partitioned overlap-add, with blocks
/// of half the FFT size and one block of latency. A new matrix takes over at the next block, without a fade
/// and with the input history cleared. The FFT plan is on the heap, from init until close.
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/mimo_filter_set.h"
#include "zdsp/core/status.h"

#include <cstdint>

struct zdsp_mimo_convolver;

enum zdsp_mimo_mode : std::int32_t {
    ZDSP_MIMO_REPLACE = 0,
    ZDSP_MIMO_ADD = 1,
    /// Takes the input in, and leaves the outputs as they are.
    ZDSP_MIMO_FEED = 2
};

namespace zdsp {

/// A convolver without a filter, as a part of its owner's layout. Null when only measuring, and when no FFT
/// plan can be made.
zdsp_mimo_convolver* carve_mimo_convolver(memory_carver& carver, std::int32_t fft_size,
                                          std::int32_t max_inputs, std::int32_t max_outputs,
                                          std::int32_t max_partitions);

/// Loads the set's matrix for the rate and resets. False, with nothing changed, when it has none.
bool start_mimo_filter(zdsp_mimo_convolver* convolver, zdsp_mimo_filter_set* set, std::int32_t sample_rate);

} // namespace zdsp

std::uint32_t zdsp_mimo_convolver_get_memory_size(std::int32_t fft_size, std::int32_t max_inputs,
                                                  std::int32_t max_outputs, std::int32_t max_partitions);
zdsp_status zdsp_mimo_convolver_init(zdsp_mimo_convolver** handle, std::int32_t fft_size,
                                     std::int32_t max_inputs, std::int32_t max_outputs,
                                     std::int32_t max_partitions, std::int8_t** running);
void zdsp_mimo_convolver_close(zdsp_mimo_convolver* self);

/// Rows, columns and taps beyond the capacities are left out.
void zdsp_mimo_convolver_load(zdsp_mimo_convolver* self, zdsp_mimo_matrix rows, std::int32_t num_rows,
                              std::int32_t num_columns, std::int32_t length, std::int32_t reserved = 0);
/// Until the next load, processing leaves its buffers alone.
void zdsp_mimo_convolver_clear_filter(zdsp_mimo_convolver* self);
/// Keeps the filter, and the part of a block that has been collected.
void zdsp_mimo_convolver_reset(zdsp_mimo_convolver* self);
std::int32_t zdsp_mimo_convolver_get_latency(const zdsp_mimo_convolver* self);

/// Any number of frames. Null `outputs` mean in place, and 0 outputs as many as there are inputs.
void zdsp_mimo_convolver_process(zdsp_mimo_convolver* self, float* const* inputs, std::int32_t num_frames,
                                 std::int32_t num_inputs, float* const* outputs, std::int32_t num_outputs,
                                 zdsp_mimo_mode mode);

/// The step that processing takes after each whole block, and the sum of spectra within it.
void zdsp_mimo_convolver_process_block(zdsp_mimo_convolver* self);
void zdsp_mimo_convolver_accumulate(zdsp_mimo_convolver* self);
