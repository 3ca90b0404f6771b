/// A linear fade that lasts many blocks, as the gains at the ends of each block.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zdsp {

struct block_gains {
    float start;
    float end;

    block_gains complement() const { return {1.0f - start, 1.0f - end}; }
};

/// The rising gains of the next `num_frames`. They stay at 0 while more than `length` frames remain.
inline block_gains fade_in_gains(std::int32_t length, std::int32_t remaining, std::int32_t num_frames) {
    const auto gain_after = [&](std::int32_t frames) {
        return std::clamp(static_cast<float>(frames) / static_cast<float>(length), 0.0f, 1.0f);
    };
    return {gain_after(length - remaining), gain_after(length - remaining + num_frames)};
}

} // namespace zdsp
