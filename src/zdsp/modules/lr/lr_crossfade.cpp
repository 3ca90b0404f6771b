/*
 * Blends the two channels according to a position that walks towards the target of the current
 * mode. During a fade `process` mixes frame by frame; once the position has arrived it swaps,
 * averages or leaves the channels directly.
 */
#include "zdsp/modules/lr/lr_crossfade.h"

#include "zdsp/core/downmix.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>

namespace zdsp::lr {

void lr_crossfade::fade_to(std::uint32_t mode) {
    // Asking again for the same mode must not stop a fade already on its way to it.
    fading_ = fading_ || mode != mode_;
    mode_ = mode;
}

void lr_crossfade::redirect(std::uint32_t mode) {
    mode_ = mode;
}

void lr_crossfade::finish_fade() {
    fading_ = false;
    position_ = target();
}

void lr_crossfade::set_length(std::int32_t frames) {
    length_ = std::max(frames, 0);
    inv_length_ = frames < 1 ? 0.0f : 1.0f / static_cast<float>(frames);
}

void lr_crossfade::settle_position() {
    // Shortening 480 frames to 240 at position 400 gives 240; unclamped, the blend factor would
    // exceed 1.
    position_ = fading_ ? std::min(position_, length_) : target();
}

void lr_crossfade::process(float* left, float* right, std::int32_t num_frames) {
    if (fading_) {
        mix(left, right, num_frames);
        fading_ = position_ != target();
    } else if (mode_ == k_mode_swap) {
        std::swap_ranges(left, left + num_frames, right);
    } else if (mode_ == k_mode_mono) {
        const float* const channels[] = {left, right};
        zdsp_downmix(channels, left, num_frames, 2);
        zdsp_vec_copy(left, right, num_frames);
    }
}

std::int32_t lr_crossfade::target() const {
    if (mode_ == k_mode_swap)
        return length_;
    // Half of 480 is 240, a blend factor of 0.5.
    return mode_ == k_mode_mono ? length_ / 2 : 0;
}

void lr_crossfade::mix(float* left, float* right, std::int32_t num_frames) {
    const std::int32_t goal = target();
    for (std::int32_t i = 0; i < num_frames; ++i) {
        const float crossed = static_cast<float>(position_) * inv_length_;
        // Saved because the right channel still needs it after the left is overwritten. At a
        // quarter of the way, left 1 and right 0 become 0.75 and 0.25.
        const float old_left = left[i];
        left[i] = crossed * right[i] + (1.0f - crossed) * old_left;
        right[i] = (1.0f - crossed) * right[i] + crossed * old_left;
        if (position_ != goal)
            position_ += position_ < goal ? 1 : -1;
    }
}

} // namespace zdsp::lr
