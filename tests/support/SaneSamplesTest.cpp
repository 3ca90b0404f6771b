#include "support/SaneSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zelvo {
namespace {

TEST(SaneSamples, FindsOneSampleThatIsNotAudioAnywhereInTheBlock) {
    using Limits = std::numeric_limits<float>;
    const float notAudio[] = {Limits::quiet_NaN(),     -Limits::infinity(),      Limits::max(),
                              kFirstMagnitudeNotAudio, -kFirstMagnitudeNotAudio, -1e30f};
    // Lengths that leave each remainder after the four lanes.
    for (const int length : {1, 4, 7, 9, 13})
        for (const float sample : notAudio)
            for (int position = 0; position < length; ++position) {
                std::vector<float> block(length, 0.5f);
                block[position] = sample;
                EXPECT_FALSE(areSaneSamples(block.data(), length)) << sample << " at " << position;
            }
}

TEST(SaneSamples, TakesEveryLevelUpToTheBound) {
    const float loudest = std::nextafter(kFirstMagnitudeNotAudio, 0.0f);
    const float sane[] = {0.0f,    -0.0f,   std::numeric_limits<float>::denorm_min(), 1.0f, -2e9f,
                          loudest, -loudest};
    EXPECT_TRUE(areSaneSamples(sane, std::size(sane)));
    EXPECT_TRUE(areSaneSamples(nullptr, 0));
}

} // namespace
} // namespace zelvo
