/// What the convolver tests share.
#pragma once

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvo::test {

inline constexpr double kConvolutionTolerance = 1e-5;

/// Noise of unit energy.
inline Signal randomTaps(size_t length, unsigned seed = 7) {
    Signal taps = noise(length, 1.0, seed);
    const auto norm = static_cast<float>(rms(taps) * std::sqrt(length));
    for (float& tap : taps)
        tap /= norm;
    return taps;
}

/// Hands the channels to `process(pointers, numSamples)` in blocks whose sizes cycle through `blockSizes`,
/// and checks that it allocates nothing.
template <class Process>
Channels inBlocks(Channels channels, Process process,
                  const std::vector<size_t>& blockSizes = {1, 700, 63, 0, 256, 1300, 5}) {
    for (size_t start = 0, turn = 0; start < channels[0].size(); ++turn) {
        const size_t size = std::min(blockSizes[turn % blockSizes.size()], channels[0].size() - start);
        const auto block = pointers(channels, start);
        const AllocationCounter allocations;
        process(block.data(), static_cast<int>(size));
        EXPECT_EQ(allocations.count(), 0);
        start += size;
    }
    return channels;
}

inline void addTo(std::vector<double>& sum, const std::vector<double>& term) {
    sum.resize(term.size());
    std::ranges::transform(sum, term, sum.begin(), std::plus());
}

} // namespace zelvo::test
