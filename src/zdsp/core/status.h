/// Result codes of the DSP core, which never throws or logs. A module may add codes of its own.
#pragma once

#include <cstdint>

using zdsp_status = std::int32_t;

inline constexpr zdsp_status ZDSP_OK = 0;
/// A blob failed to decode or encode.
inline constexpr zdsp_status ZDSP_ERR_CODEC = 1;
/// An invalid argument: a channel layout, frame count, blob length, address or value.
inline constexpr zdsp_status ZDSP_ERR_CHANNELS = 2;
/// The buffer is smaller than the longest form of the blob asked for.
inline constexpr zdsp_status ZDSP_ERR_BUFFER_TOO_SMALL = 3;
/// A blob id (in some modules also a parameter address) that the module does not have.
inline constexpr zdsp_status ZDSP_ERR_UNKNOWN_PARAM = 999;
