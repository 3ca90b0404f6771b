#include "zdsp/modules/virtualbass3/period_tracker.h"

#include "zdsp/core/fast_math.h"
#include "zdsp/core/fast_math_lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zdsp::virtualbass3 {
namespace {

using namespace zdsp::fast_lanes;

constexpr float k_decay_per_sample = 0.25f;
constexpr float k_release_octaves_per_period = 2.01978f;
constexpr float k_least_weight = 1e-9f;

/// A one-pole coefficient for each period.
void release_coefficients(const float* period, float* release, std::int32_t num_frames) {
    const auto coefficient = [](Float4 lengths) __attribute__((always_inline)) {
        const Float4 octaves = Float4(-k_release_octaves_per_period) * reciprocals(lengths + Float4(1.0f));
        return Float4(1.0f) - xsimd::bitwise_cast<Float4>(exp2_bits(octaves));
    };
    zelvo::simd::transform(coefficient, release, num_frames, period);
}

} // namespace

void period_tracker::process(const float* input, detector_timing& timing, std::int32_t num_frames,
                             std::int32_t sample_rate) {
    const float max_age = static_cast<float>(sample_rate) / 4.0f;
    float previous = previous_;
    float before_previous = before_previous_;
    for (std::int32_t k = 0; k < num_frames; ++k) {
        const float magnitude = std::abs(input[k]);
        // The level is that of the sample after the peak; stored tunings depend on this.
        if (magnitude < previous && previous > before_previous)
            pending_level_ = magnitude;
        const bool peak_due = pending_level_ > 0.0f && samples_since_peak_ >= k_dead_time;
        const float estimate = peak_due ? accept_peak(max_age) : 0.0f;
        half_period_ = std::max(half_period_ - k_decay_per_sample, estimate);

        for (float& age : ages_)
            age += age < max_age ? 1.0f : 0.0f;
        before_previous = previous;
        previous = magnitude;
        samples_since_peak_ = std::min(samples_since_peak_ + 1, k_dead_time);

        timing.period[k] = 2.0f * half_period_;
    }
    previous_ = previous;
    before_previous_ = before_previous;
    release_coefficients(timing.period.data(), timing.release.data(), num_frames);
}

/// Takes the pending peak into the history and returns the half period that it suggests.
float period_tracker::accept_peak(float max_age) {
    const float level = pending_level_;
    const float estimate = mean_age_of_matching_peaks(level, max_age);
    remember_peak(level);
    samples_since_peak_ = 0;
    pending_level_ = 0.0f;

    // A louder peak may be a new note, which makes the old estimate worth less.
    if (last_level_ < level)
        half_period_ *= std::min(last_level_ * zdsp_fast_reciprocal(level), 1.0f);
    last_level_ = level;
    return estimate;
}

/// Going back in time, each peak votes for its age with the part of `level` that it is the first to reach.
/// Votes grow with the distance, and fade out over the second half of `max_age`.
float period_tracker::mean_age_of_matching_peaks(float level, float max_age) const {
    float total_weight = k_least_weight;
    float weighted_age = 0.0f;
    float unmatched = level;
    for (int back = 1; back < k_history; ++back) {
        const int i = k_history - back;
        const float shortfall = std::max(level - levels_[i], 0.0f);
        const float recency = std::min((max_age - ages_[i]) / (0.5f * max_age), 1.0f);
        const float weight = static_cast<float>(back) * recency * std::max(unmatched - shortfall, 0.0f);
        total_weight += weight;
        weighted_age += weight * ages_[i];
        unmatched = shortfall;
    }
    return weighted_age * zdsp_fast_reciprocal(total_weight);
}

void period_tracker::remember_peak(float level) {
    std::shift_left(ages_.begin(), ages_.end(), 1);
    std::shift_left(levels_.begin(), levels_.end(), 1);
    ages_.back() = 0.0f;
    levels_.back() = level;

    // Before the latest drop in level, a peak hides the quieter ones that preceded it.
    int drop = k_history - 2;
    while (drop >= 0 && levels_[drop] <= levels_[drop + 1])
        --drop;
    for (int i = drop - 1; i >= 0; --i)
        levels_[i] = std::max(levels_[i], levels_[i + 1]);
}

} // namespace zdsp::virtualbass3
