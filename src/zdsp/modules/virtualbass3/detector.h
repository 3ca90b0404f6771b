/// Gives the reciprocal of a signal's envelope: the gain that makes a product of harmonics independent of
/// the input level. Silence gives a large but finite gain. Runs at the low rate.
#pragma once

#include "zdsp/modules/virtualbass3/peak_envelope.h"
#include "zdsp/modules/virtualbass3/period_tracker.h"

class zdsp_virtualbass3_detector {
public:
    /// Sets the time constants for a stage of the given harmonic order, and resets.
    void design(std::int32_t order, float harmonic_region_hz, float sample_rate);
    void reset();

    /// `input` and `inverse_envelope` may be the same array.
    void process(const float* input, const zdsp::virtualbass3::detector_timing& timing,
                 float* inverse_envelope, std::int32_t num_frames);

private:
    zdsp::virtualbass3::peak_envelope peaks_;
    float smoothing_ = 0;
    float fastest_release_ = 0;
    float log2_envelope_ = 0;
    float smoothed_envelope_ = 1;
};
