/// The signal path of the left/right switch: a position that moves one step a frame, from 0 (each channel
/// itself) through half the length (their mean) to the whole length (each channel the other).
#pragma once

#include "zdsp/modules/lr/lr.h"

namespace zdsp::lr {

class lr_crossfade {
public:
    std::uint32_t mode() const { return mode_; }

    /// Starts from wherever the position is.
    void fade_to(std::uint32_t mode);
    /// A fade in progress turns towards the new mode; none is started.
    void redirect(std::uint32_t mode);
    void finish_fade();

    void set_length(std::int32_t frames);
    /// Brings the position in line with a new length or mode.
    void settle_position();

    void process(float* left, float* right, std::int32_t num_frames);

private:
    std::int32_t target() const;
    void mix(float* left, float* right, std::int32_t num_frames);

    std::uint32_t mode_ = k_mode_pass;
    bool fading_ = false;
    std::int32_t position_ = 0;
    std::int32_t length_ = 0;
    float inv_length_ = 0;
};

} // namespace zdsp::lr
