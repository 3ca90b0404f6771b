/// The audio of one process call: non-interleaved 32-bit floats, processed in place.
#pragma once

#include <cstdint>

struct zdsp_io_buffer {
    std::int32_t num_channels;
    std::int32_t num_frames;
    /// Callers repeat the two counts here; processing reads only the first pair.
    std::int32_t capacity_channels;
    std::int32_t capacity_frames;
    float** channels;
};

namespace zdsp {

constexpr zdsp_io_buffer make_io_buffer(float** channels, std::int32_t num_channels,
                                        std::int32_t num_frames) {
    return {num_channels, num_frames, num_channels, num_frames, channels};
}

} // namespace zdsp
