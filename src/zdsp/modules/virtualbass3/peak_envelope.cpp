#include "zdsp/modules/virtualbass3/peak_envelope.h"

#include "zdsp/core/fast_math.h"

#include <cmath>
#include <utility>

namespace zdsp::virtualbass3 {
namespace {

constexpr float k_hold_periods = 2.0f;
constexpr float k_least_candidate = 1e-7f;
/// The reserves age by this much at each review, which comes this long after a peak and then a sample sooner.
constexpr std::int32_t k_review_interval = 8;
constexpr float k_review_step = k_review_interval;

} // namespace

bool peak_envelope::held_peak::is_due_to_decay() const {
    return is_flat() && remaining <= hold_length - k_review_step;
}

void peak_envelope::held_peak::hold(float new_level, float length) {
    level = new_level;
    decay_rate = 0.0f;
    remaining = hold_length = length;
}

void peak_envelope::held_peak::start_decay(float length) {
    decay_length = length;
    decay_rate = zdsp_fast_reciprocal_fine(std::max(length, 1.0f));
}

void peak_envelope::process(const float* input, const float* period, float* output, std::int32_t num_frames) {
    // Locals, which the stores to `output` cannot touch; a review works on the members.
    held_peak current = current_;
    float previous_magnitude = previous_magnitude_;
    std::int32_t samples_to_review = samples_to_review_;
    for (std::int32_t k = 0; k < num_frames; ++k) {
        const float magnitude = std::abs(input[k]);
        current.remaining = current.remaining > 0.0f ? current.remaining - 1.0f : 0.0f;
        float envelope = current.value();

        if (envelope < magnitude) {
            envelope = current.level = magnitude;
            current.hold_length = period[k];
            current.decay_rate = 0.0f;
            samples_to_review = k_review_interval;
        } else {
            // A candidate lasts for its own sample only; stored tunings depend on this.
            const bool is_candidate = magnitude > std::max(previous_magnitude, k_least_candidate);
            if (is_candidate)
                candidate_period_ = period[k];
            if (--samples_to_review <= 0) {
                samples_to_review = k_review_interval - 1;
                current_ = current;
                review(envelope, is_candidate ? magnitude : k_least_candidate);
                current = current_;
            }
        }
        previous_magnitude = magnitude;
        output[k] = envelope;
    }
    current_ = current;
    previous_magnitude_ = previous_magnitude;
    samples_to_review_ = samples_to_review;
}

/// Takes one step of the housekeeping: the first that applies.
void peak_envelope::review(float envelope, float candidate) {
    held_peak& first = first_reserve_;
    held_peak& second = second_reserve_;
    if (current_.is_flat()) {
        current_.hold(current_.level, std::max(min_hold_, k_hold_periods * current_.hold_length));
        current_.start_decay(current_.hold_length);
        first.clear();
        second.clear();
        return;
    }

    first.remaining = std::max(first.remaining - k_review_step, 0.0f);
    second.remaining = std::max(second.remaining - k_review_step, 0.0f);
    const float candidate_hold = std::max(min_hold_, k_hold_periods * candidate_period_ + k_review_step);

    if (candidate > first.value()) {
        first.hold(candidate, candidate_hold);
    } else if (first.is_due_to_decay()) {
        first.start_decay(first.hold_length - k_review_step);
        second.clear();
    } else if (envelope < first.value()) {
        std::swap(current_, first);
        std::swap(first, second);
        second.clear();
    } else if (candidate > second.value()) {
        second.hold(candidate, candidate_hold);
    } else if (second.is_due_to_decay()) {
        second.start_decay(second.hold_length - k_review_step);
    } else if (first.value() < second.value()) {
        std::swap(first, second);
        second.clear();
    }
}

} // namespace zdsp::virtualbass3
