/// A circular delay line of one channel. Lengths are in samples, and the delay may equal the capacity.
/// Changing the delay keeps the contents, so earlier samples reappear at the new distance.
#pragma once

#include "zdsp/core/memory_carver.h"

#include <cstdint>

struct zdsp_delay {
    float* buffer;
    std::int32_t read_position;
    std::int32_t write_position;
    std::int32_t capacity;
    std::int32_t delay;
};

namespace zdsp {

/// A silent line with a delay of 0, as a part of its owner's layout.
zdsp_delay* carve_delay(memory_carver& carver, std::int32_t capacity);

} // namespace zdsp

std::uint32_t zdsp_delay_get_memory_size(const std::int32_t* capacity);
/// With a null `handle`, only skips the memory that a line would take. Returns 0.
std::int32_t zdsp_delay_init(zdsp_delay** handle, const std::int32_t* capacity, std::int8_t** running);

/// Silences the line and keeps the delay.
void zdsp_delay_clear(zdsp_delay* line);
/// A delay below 0 or above the capacity is ignored.
void zdsp_delay_set_delay(zdsp_delay* line, std::int32_t samples);
std::int32_t zdsp_delay_get_delay(const zdsp_delay* line);

/// With a delay of 0 the samples pass by the line and leave it as it is.
void zdsp_delay_process(zdsp_delay* line, const float* input, float* output, std::int32_t count);
void zdsp_delay_process_inplace(zdsp_delay* line, float* samples, std::int32_t count);

// The two ends on their own, each advancing its position. The capacity must be at least 1.
void zdsp_delay_read(zdsp_delay* line, float* destination, std::int32_t count);
void zdsp_delay_write(zdsp_delay* line, const float* source, std::int32_t count);
