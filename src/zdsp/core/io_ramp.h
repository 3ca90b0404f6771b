/// Linear gain ramps over every channel of a buffer. A ramp stops one step short of its end gain, which
/// is where the next block's ramp starts.
#pragma once

#include "zdsp/core/io_buffer.h"

void zdsp_io_gain_ramp(const zdsp_io_buffer* buffer, float start_gain, float end_gain);

/// Adds the ramped source to the destination, over the source's channels and frames.
void zdsp_io_mix_ramp(const zdsp_io_buffer* destination, const zdsp_io_buffer* source, float start_gain,
                      float end_gain);
