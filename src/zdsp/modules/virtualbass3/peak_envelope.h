/// An envelope without ripple: it holds each peak for a few periods while it falls along a parabola, and
/// keeps two later peaks in reserve to take over as it sinks. Times are in low-rate samples.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zdsp::virtualbass3 {

class peak_envelope {
public:
    peak_envelope() = default;
    explicit peak_envelope(float min_hold) : min_hold_(min_hold) {}

    void reset() { *this = peak_envelope(min_hold_); }

    /// `input` and `output` may be the same array.
    void process(const float* input, const float* period, float* output, std::int32_t num_frames);

private:
    struct held_peak {
        float level = 0;
        float remaining = 0;
        /// For a fresh current peak, the period at which it came.
        float hold_length = 0;
        /// 0 while the peak is held flat.
        float decay_rate = 1;
        float decay_length = 0;

        float value() const {
            const float progress = decay_rate * std::max(decay_length - remaining, 0.0f);
            return level * (1.0f - progress * progress);
        }
        bool is_flat() const { return decay_rate == 0.0f; }
        bool is_due_to_decay() const;
        void hold(float new_level, float length);
        void start_decay(float length);
        void clear() { level = decay_rate = 0.0f; }
    };

    void review(float envelope, float candidate);

    float min_hold_ = 0;
    held_peak current_;
    held_peak first_reserve_;
    held_peak second_reserve_;
    float previous_magnitude_ = 0;
    float candidate_period_ = 0;
    std::int32_t samples_to_review_ = 0;
};

} // namespace zdsp::virtualbass3
