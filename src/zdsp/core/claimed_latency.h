/// The latency that a filter file states for its filter, in samples. A claim is taken as stated, whatever the
/// filter's length: sections that continue a FIR delay past its last tap, and only the file knows where its
/// filter sounds. Where a claim is added to other latencies, sizes a delay line or is converted to an int, it
/// counts for what these helpers make of it, so that sums, delays and conversions stay safe.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zdsp {

/// The most that a claim counts for: 2^24 samples, or 349 s at 48 kHz, which no real filter comes near. It is
/// also the most that a chain's latencies count for together.
inline constexpr std::int32_t k_max_claimed_latency = 1 << 24;

/// A whole number of samples: below 0 it counts as 0, and past the bound as the bound.
inline std::int32_t usable_latency(std::int64_t claim_samples) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(claim_samples, 0, k_max_claimed_latency));
}

/// A lag worked out in samples, truncated toward 0: NaN and anything below 0 count as 0, and anything past
/// the bound, infinity too, as the bound.
inline std::int32_t usable_lag(double lag_samples) {
    if (!(lag_samples > 0.0))
        return 0;
    return static_cast<std::int32_t>(std::min(lag_samples, static_cast<double>(k_max_claimed_latency)));
}

} // namespace zdsp
