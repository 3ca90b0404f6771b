/// A real FFT whose record is carved from caller memory like every other object of the core. Its plan is
/// on the heap, from init until close.
#pragma once

#include "zdsp/core/status.h"
#include "zdsp/fft/fft.h"

#include <cstdint>

inline constexpr int ZDSP_RFFT_FORWARD = 0;
inline constexpr int ZDSP_RFFT_INVERSE = 1;

/// The direction and the flag are only recorded: every record transforms both ways.
struct zdsp_rfft {
    std::int32_t size;
    std::int32_t direction;
    std::int32_t flag;
    zdsp_fft_r2c_plan* plan;
};

std::uint32_t zdsp_rfft_get_memory_size(int size, int direction, int flag);
std::uint32_t zdsp_rfft_get_alignment(int size);

/// Places the record at the first aligned address from `memory` on. Fails, leaving `*handle` unwritten,
/// when no plan can be made.
zdsp_status zdsp_rfft_init(zdsp_rfft** handle, int size, int direction, int flag, void* memory);

/// See `zdsp_fft_r2c` and `zdsp_fft_c2r`. The size is always the one given to init.
zdsp_status zdsp_rfft_forward(zdsp_rfft* self, const float* input, zdsp_complex* output, int size);
zdsp_status zdsp_rfft_inverse(zdsp_rfft* self, const zdsp_complex* input, float* output, int size);

zdsp_status zdsp_rfft_close(zdsp_rfft* self);

namespace zdsp {

class memory_carver;

/// A record as part of a larger layout. Null when only measuring, and when no plan can be made.
zdsp_rfft* carve_rfft(memory_carver& carver, int size);

} // namespace zdsp
