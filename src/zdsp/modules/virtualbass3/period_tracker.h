/// Estimates a band's period from the distances between the peaks of its magnitude, so that the envelope
/// detectors can hold and release in step with the note that is playing. Times are in low-rate samples.
#pragma once

#include "zdsp/modules/virtualbass3/low_rate.h"

namespace zdsp::virtualbass3 {

/// What the detectors take from the tracker, for each sample of a block.
struct detector_timing {
    low_block period;
    /// A one-pole coefficient with a time constant of about 0.7 periods.
    low_block release;
};

class period_tracker {
public:
    void process(const float* input, detector_timing& timing, std::int32_t num_frames,
                 std::int32_t sample_rate);

private:
    static constexpr int k_history = 7;
    /// The least distance between two peaks that count.
    static constexpr int k_dead_time = 17;

    float accept_peak(float max_age);
    float mean_age_of_matching_peaks(float level, float max_age) const;
    void remember_peak(float level);

    float half_period_ = 0;
    int samples_since_peak_ = 0;
    float previous_ = 0;
    float before_previous_ = 0;
    float pending_level_ = 0;
    float last_level_ = 0;
    /// Oldest first.
    std::array<float, k_history> ages_{};
    std::array<float, k_history> levels_{};
};

} // namespace zdsp::virtualbass3
