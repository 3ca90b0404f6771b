/*
 * Checks rounding up to a power of two in 32-bit arithmetic, and copying an array to a given
 * length with zeros behind it or its end cut off.
 */
#include "wmx/sizing/ArraySizing.h"

#include <gmock/gmock.h>

#include <new>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

using testing::ElementsAre;

TEST(ArraySizing, NextPowerOfTwoRoundsUpAndWrapsToZero) {
    // Starting at bit 2 matters, since 2 - 1 = 1 is already a power of two. At bit 31, power * 2
    // wraps to 0, the expected result for 2^31 + 1.
    for (int bit = 2; bit < 32; ++bit) {
        const uint32_t power = 1u << bit;
        EXPECT_EQ(nextPowerOfTwo(power - 1), power);
        EXPECT_EQ(nextPowerOfTwo(power), power);
        EXPECT_EQ(nextPowerOfTwo(power + 1), power * 2);
    }
    EXPECT_EQ(nextPowerOfTwo(0), 0u);
    EXPECT_EQ(nextPowerOfTwo(1), 1u);
    EXPECT_EQ(nextPowerOfTwo(2), 2u);
}

TEST(ArraySizing, CopyPadsOrCutsToTheLength) {
    const Eigen::ArrayXf source{{1, 2, 3}};
    EXPECT_THAT(copyZeroPadded(source, 5), ElementsAre(1, 2, 3, 0, 0));
    EXPECT_THAT(copyZeroPadded(source, 2), ElementsAre(1, 2));
    EXPECT_THAT(copyZeroPadded(Eigen::ArrayXf(), 2), ElementsAre(0, 0));
    EXPECT_THROW(copyZeroPadded(source, -1), std::bad_alloc);

    const std::complex<float> value(1, 2);
    const Eigen::ArrayXcf complexSource = Eigen::ArrayXcf::Constant(1, value);
    EXPECT_THAT(copyZeroPadded(complexSource, 2), ElementsAre(value, 0.0f));
}

} // namespace
} // namespace ZelvoWmxEigen::wmxEigen
