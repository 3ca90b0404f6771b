/*
 * Computes the minimum, maximum and mean of per-channel latencies, over no more channels than the
 * array holds.
 */
#include "zdsp/core/module.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <span>

namespace zdsp {
namespace {

std::span<std::int32_t> entries_in_use(zdsp_latency_stats& stats, std::int32_t num_channels) {
    const auto count = std::clamp<std::ptrdiff_t>(num_channels, 0, std::ssize(stats.channel));
    return {stats.channel, static_cast<std::size_t>(count)};
}

} // namespace

void update_latency_stats(zdsp_latency_stats& stats, std::int32_t num_channels) {
    const auto entries = entries_in_use(stats, num_channels);
    if (entries.empty()) {
        // Without channels there is no smallest element to dereference and no count to divide by.
        stats.min = stats.max = stats.mean = 0;
        return;
    }
    stats.min = *std::min_element(entries.begin(), entries.end());
    stats.max = *std::max_element(entries.begin(), entries.end());
    // Summed in 64 bits, as two large latencies can exceed 32. The division truncates: 3 and 4
    // give 3.
    const auto sum = std::accumulate(entries.begin(), entries.end(), std::int64_t{0});
    stats.mean = static_cast<std::int32_t>(sum / std::ssize(entries));
}

zdsp_latency_stats uniform_latency(std::int32_t samples, std::int32_t num_channels) {
    // Starts from zeros, so entries of channels not in use read as 0.
    zdsp_latency_stats stats{};
    for (std::int32_t& entry : entries_in_use(stats, num_channels))
        entry = samples;
    update_latency_stats(stats, num_channels);
    return stats;
}

} // namespace zdsp
