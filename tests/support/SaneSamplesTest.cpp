/*
 * Checks the sample test and the copies that go with it. checkBothWays sends a block through the
 * check alone and through the checking copy, on SSE2 at every available vector width too, and
 * demands the same verdict and an exact copy. The cases place one bad sample at every position,
 * fill blocks with extreme but valid levels, and copy arbitrary bit patterns with copySamples.
 */
#include "support/SaneSamples.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace zelvo {
namespace {

using Limits = std::numeric_limits<float>;

/// Both ways of asking: the check alone, and the copy that checks what it copies.
bool checkBothWays(const std::vector<float>& block) {
    const int count = static_cast<int>(block.size());
    // The extra last element is a guard that shows a write past the block.
    std::vector<float> copy(block.size() + 1, 7.0f);
    const bool copied = copySaneSamples(block.data(), copy.data(), count);
    // Compares bits, because a NaN never equals itself and -0 equals 0. The copy has to be
    // complete even when the block is refused.
    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(copy[i]), std::bit_cast<std::uint32_t>(block[i])) << i;
    EXPECT_EQ(copy.back(), 7.0f) << "wrote past the end";
    const bool checked = areSaneSamples(block.data(), count);
    EXPECT_EQ(copied, checked);
#if defined(__SSE2__)
    // Every narrower width that this processor has answers alike.
    for (auto lanes = static_cast<int>(widestSampleLanes()); lanes >= 0; --lanes) {
        // A fresh buffer of zeros for each width, so an earlier copy cannot hide samples that this
        // one misses.
        std::vector<float> narrower(block.size());
        EXPECT_EQ(copySaneSamples(SampleLanes{lanes}, block.data(), narrower.data(), count), checked)
            << lanes;
        EXPECT_EQ(std::memcmp(narrower.data(), block.data(), block.size() * sizeof(float)), 0) << lanes;
        EXPECT_EQ(areSaneSamples(SampleLanes{lanes}, block.data(), count), checked) << lanes;
    }
#endif
    return checked;
}

// Lengths that leave each kind of remainder after the vectors and the steps.
constexpr int kLengths[] = {1, 4, 7, 9, 13, 15, 16, 17, 31, 32, 40, 64, 71};

TEST(SaneSamples, FindsOneSampleThatIsNotAudioAnywhereInTheBlock) {
    // The bound itself is in the list with both signs: the first magnitude refused is exactly
    // kFirstMagnitudeNotAudio.
    const float notAudio[] = {
        Limits::quiet_NaN(), -Limits::quiet_NaN(),    -Limits::infinity(),      Limits::infinity(),
        Limits::max(),       kFirstMagnitudeNotAudio, -kFirstMagnitudeNotAudio, -1e30f};
    for (const int length : kLengths)
        for (const float sample : notAudio)
            for (int position = 0; position < length; ++position) {
                // All other samples are valid, so the refusal depends on this position being
                // examined, whether it falls in a vector or in the remainder.
                std::vector<float> block(length, 0.5f);
                block[position] = sample;
                EXPECT_FALSE(checkBothWays(block)) << sample << " at " << position << " of " << length;
            }
}

TEST(SaneSamples, TakesEveryLevelUpToTheBound) {
    // The float just below the bound, so this test and the one before it meet with no value
    // between them.
    const float loudest = std::nextafter(kFirstMagnitudeNotAudio, 0.0f);
    const float sane[] = {0.0f, -0.0f, Limits::denorm_min(), -Limits::min(), 1.0f, -2e9f, loudest, -loudest};
    for (const int length : kLengths) {
        std::vector<float> block(length);
        // Cycles through the eight values, so blocks of 9 or more hold them all, at differing
        // places in the vectors.
        for (int i = 0; i < length; ++i)
            block[i] = sane[i % std::size(sane)];
        EXPECT_TRUE(checkBothWays(block)) << length;
    }
    // With a count of zero, null pointers are allowed and the answer is true.
    EXPECT_TRUE(areSaneSamples(nullptr, 0));
    EXPECT_TRUE(copySaneSamples(nullptr, nullptr, 0));
}

TEST(SaneSamples, CopiesEveryBitOfAnyLength) {
    for (const int length : {0, 1, 15, 16, 17, 1000, 1024}) {
        std::vector<float> from(length);
        // The odd multiplier gives each index its own bit pattern, spread over the whole 32-bit
        // range with NaNs among them, hence the comparison by bits below.
        for (int i = 0; i < length; ++i)
            from[i] = std::bit_cast<float>(0x9e3779b9u * static_cast<std::uint32_t>(i + 1));
        std::vector<float> to(length + 1, 7.0f);
        copySamples(from.data(), to.data(), length);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(to[i]), std::bit_cast<std::uint32_t>(from[i])) << i;
        EXPECT_EQ(to.back(), 7.0f) << length;
    }
}

} // namespace
} // namespace zelvo
