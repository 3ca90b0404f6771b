/*
 * Fades a buffer in place, or mixes one buffer into another, with a gain that changes evenly from
 * frame to frame.
 */
#include "zdsp/core/io_ramp.h"

#include "support/GainRamp.h"

void zdsp_io_gain_ramp(const zdsp_io_buffer* buffer, float start_gain, float end_gain) {
    if (buffer->num_frames < 1)
        return;
    // One ramp serves every channel, so their balance holds. From 0 to 1 over 4 frames the gains
    // are 0, 0.25, 0.5 and 0.75.
    const auto ramp = zelvo::GainRamp::between(start_gain, end_gain, buffer->num_frames);
    for (int c = 0; c < buffer->num_channels; ++c)
        ramp.apply(buffer->channels[c], buffer->channels[c], buffer->num_frames);
}

void zdsp_io_mix_ramp(const zdsp_io_buffer* destination, const zdsp_io_buffer* source, float start_gain,
                      float end_gain) {
    if (source->num_frames < 1)
        return;
    const auto ramp = zelvo::GainRamp::between(start_gain, end_gain, source->num_frames);
    for (int c = 0; c < source->num_channels; ++c)
        ramp.mix(source->channels[c], destination->channels[c], source->num_frames);
}
