/// The sizes and small helpers that the stages of the excursion limiter share.
#pragma once

#include "zdsp/core/levels.h"
#include "zdsp/core/memory_carver.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/fft/fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zdsp::xdlimiter {

inline constexpr int k_channels = 2;
inline constexpr int k_block = 256;
/// The low band runs at half the rate.
inline constexpr int k_low_block = k_block / 2;
inline constexpr int k_fft_size = 512;
inline constexpr int k_hop = 256;
inline constexpr int k_bins = k_fft_size / 2 + 1;
/// Critical bands of hearing; a rate may leave fewer in use.
inline constexpr int k_max_bands = 24;

using band_values = std::array<float, k_max_bands>;
using bin_values = std::array<float, k_bins>;

/// The bins of a critical band. At high rates, bands may share one.
struct bin_range {
    int first;
    int count;
};

inline bin_range bins_of_band(const std::int32_t* edge_bins, int band) {
    const int first = band == 0 ? 0 : std::min(edge_bins[band - 1] + 1, edge_bins[band]);
    return {first, edge_bins[band] - first + 1};
}

/// Of a value that is not negative.
inline std::int32_t nearest(float value) {
    return static_cast<std::int32_t>(std::floor(value + 0.5f));
}

inline float peak_db(const float* samples, int count) {
    return zdsp_gain_to_db(zdsp_vec_max_abs(samples, count));
}

/// How far the peak exceeds a threshold. Non-finite audio counts as 0: some envelopes outlive a reset.
inline float excess_db(const float* samples, int count, float threshold_db) {
    const float excess = peak_db(samples, count) - threshold_db;
    return std::isfinite(excess) ? std::max(excess, 0.0f) : 0.0f;
}

/// Gives both channels the smaller of their gains.
inline void link_gains(float* left, float* right, int count) {
    zdsp_vec_min(left, right, left, count);
    zdsp_vec_copy(left, right, count);
}

/// A spectrum as interleaved real and imaginary parts.
inline float* parts_of(zdsp_complex* spectrum) {
    return reinterpret_cast<float*>(spectrum);
}

inline const float* parts_of(const zdsp_complex* spectrum) {
    return reinterpret_cast<const float*>(spectrum);
}

} // namespace zdsp::xdlimiter
