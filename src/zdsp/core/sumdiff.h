/// Stereo width as separate gains for the sum and the difference of two channels.
#pragma once

#include <cstdint>

struct zdsp_sumdiff_gains {
    float sum_gain = 1;
    float diff_gain = 1;
    /// What the gains were last derived from.
    float balance = 0;
};

void zdsp_sumdiff_reset(zdsp_sumdiff_gains* gains);

/// From the difference alone at -1, through the unchanged signal at 0, to mono at 1. Not limited.
void zdsp_sumdiff_set_balance(zdsp_sumdiff_gains* gains, float balance);
float zdsp_sumdiff_get_balance(const zdsp_sumdiff_gains* gains);

// Two floats: the gain of the sum, then that of the difference.
void zdsp_sumdiff_set_gains(zdsp_sumdiff_gains* gains, const float* pair);
void zdsp_sumdiff_get_gains(const zdsp_sumdiff_gains* gains, float* pair);

/// Two channels each, left first; they may be the same.
void zdsp_sumdiff_process(const zdsp_sumdiff_gains* gains, const float* const* inputs, float* const* outputs,
                          std::int32_t num_frames);
