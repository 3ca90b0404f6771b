/*
 * Checks the four-lane vector operations against plain arithmetic, and FlushToZero against the
 * limits of its scope. lanesOf stores a vector into an array so that whole results can be compared
 * at once. Inputs are mostly small integers whose results are exact in float; the rounding tests
 * instead pick values where a fused or doubly rounded result would show. Guard elements catch
 * stores that run too far.
 */
#include "support/Simd.h"

#include "support/FlushToZero.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace zelvo::simd {
namespace {

TEST(Simd, DotProductCoversEveryLength) {
    float counting[20];
    std::iota(std::begin(counting), std::end(counting), 1.0f);
    // The sum of i (i + 1) up to n is n (n + 1) (n + 2) / 3, and multiplying by 3 keeps both sides
    // whole: for n = 3, 2 + 6 + 12 = 20 and 60 = 3 * 4 * 5. The second operand starts one float
    // later, so the two cannot both be aligned to a vector, and n = 19 reads exactly to the end of
    // the array.
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(dot(counting, counting + 1, n) * 3, float(n * (n + 1) * (n + 2))) << n;
}

TEST(Simd, TransposesAMatrix) {
    float cells[16];
    std::iota(std::begin(cells), std::end(cells), 0.0f);
    Float4 rows[] = {load(cells), load(cells + 4), load(cells + 8), load(cells + 12)};
    transpose(rows[0], rows[1], rows[2], rows[3]);
    for (int row = 0; row < 4; ++row) {
        // Reusing cells is fine, as the rows were loaded before. Row 1 must now hold the old
        // second column: 1, 5, 9, 13.
        store(cells, rows[row]);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(cells[column], float(4 * column + row));
    }
}

// Arrays compare by value, so 0 equals -0 and a NaN equals nothing; tests that care about either
// look at single lanes.
std::array<float, kLanes> lanesOf(Float4 value) {
    std::array<float, kLanes> lanes{};
    store(lanes.data(), value);
    return lanes;
}

TEST(Simd, DealsOutEightFloatsAndInterleavesThemAgain) {
    float counting[2 * kLanes];
    std::iota(std::begin(counting), std::end(counting), 0.0f);
    const Deinterleaved parts = loadDeinterleaved(counting);
    EXPECT_EQ(lanesOf(parts.even), (std::array{0.0f, 2.0f, 4.0f, 6.0f}));
    EXPECT_EQ(lanesOf(parts.odd), (std::array{1.0f, 3.0f, 5.0f, 7.0f}));
    float interleaved[2 * kLanes + 1];
    // A guard just past the eight floats that storeInterleaved may write.
    interleaved[2 * kLanes] = -1.0f;
    storeInterleaved(interleaved, parts.even, parts.odd);
    for (int i = 0; i < 2 * kLanes; ++i)
        EXPECT_EQ(interleaved[i], counting[i]) << i;
    EXPECT_EQ(interleaved[2 * kLanes], -1.0f) << "wrote past the end";
}

TEST(Simd, LoadsThatMoveOnByAnyStep) {
    float counting[12];
    std::iota(std::begin(counting), std::end(counting), 0.0f);
    const float* walk = counting;
    // The load happens at the old position and the pointer moves afterwards, by four floats unless
    // told otherwise.
    EXPECT_EQ(lanesOf(loadAdvancing(walk)), (std::array{0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(walk, counting + 4);
    // The step is independent of the four floats read: this reads from 4 and goes back to 1, and
    // the next reads from 1 and goes on to 8.
    EXPECT_EQ(lanesOf(loadAdvancing(walk, -3)), (std::array{4.0f, 5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(walk, counting + 1);
    EXPECT_EQ(lanesOf(loadAdvancing(walk, 7)), (std::array{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(walk, counting + 8);
}

TEST(Simd, RoundsAProductBeforeItsSum) {
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24, a tie that rounds to the even 1 + 2^-11: fused, 2^-24 would be left.
    const Float4 factor(1.0f + 0x1p-12f);
    const Float4 rounded(1.0f + 0x1p-11f);
    // The rounded product equals `rounded` exactly, so any lane other than zero means the
    // multiplication kept extra bits.
    EXPECT_EQ(lanesOf(multiplyAdd(factor, factor, -rounded)), (std::array{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(lanesOf(multiplySubtract(factor, factor, rounded)), (std::array{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(lanesOf(multiplyAdd(fromLanes(1, 2, 3, 4), Float4(10.0f), Float4(0.5f))),
              (std::array{10.5f, 20.5f, 30.5f, 40.5f}));
    // The product is taken from the third argument, not the reverse: 0.5 - 1 * 10 = -9.5.
    EXPECT_EQ(lanesOf(multiplySubtract(fromLanes(1, 2, 3, 4), Float4(10.0f), Float4(0.5f))),
              (std::array{-9.5f, -19.5f, -29.5f, -39.5f}));
}

TEST(Simd, DividesAndTakesSquareRootsCorrectlyRounded) {
    // Rounded once from double, which holds every quotient and root of floats closely enough to round it
    // correctly again.
    std::uint32_t bits = 0x3f800000;
    for (int trial = 0; trial < 1000; ++trial) {
        std::array<float, kLanes> a{}, b{};
        for (int lane = 0; lane < kLanes; ++lane) {
            // A linear congruential step that wraps modulo 2^32. With its fixed start, each run
            // tests the same values.
            bits = bits * 1664525u + 1013904223u;
            // The upper 23 bits form a fraction that puts the number in [1, 2), and the remainder
            // scales it by 2^-30 to 2^30. Quotients therefore stay between 2^-61 and 2^61, free of
            // overflow and denormals, and every root has a positive operand.
            a[lane] =
                std::ldexp(1.0f + static_cast<float>(bits >> 9) * 0x1p-23f, static_cast<int>(bits % 61) - 30);
            bits = bits * 1664525u + 1013904223u;
            b[lane] =
                std::ldexp(1.0f + static_cast<float>(bits >> 9) * 0x1p-23f, static_cast<int>(bits % 61) - 30);
        }
        const auto quotients = lanesOf(divide(load(a.data()), load(b.data())));
        const auto roots = lanesOf(squareRoot(load(a.data())));
        for (int lane = 0; lane < kLanes; ++lane) {
            ASSERT_EQ(quotients[lane], static_cast<float>(double{a[lane]} / double{b[lane]}))
                << a[lane] << " / " << b[lane];
            ASSERT_EQ(roots[lane], static_cast<float>(std::sqrt(double{a[lane]}))) << a[lane];
        }
    }
}

TEST(Simd, ComparesAndChoosesLaneByLane) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The lanes hold a smaller, an equal and an unordered pair, then zeros of opposite sign. The
    // NaN lane must fail every comparison, and the zeros must count as equal.
    const Float4 a = fromLanes(1.0f, 2.0f, nan, -0.0f);
    const Float4 b = fromLanes(2.0f, 2.0f, 1.0f, 0.0f);
    const Float4 yes(1.0f);
    const Float4 no(0.0f);
    EXPECT_EQ(lanesOf(select(greaterThan(b, a), yes, no)), (std::array{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(lanesOf(select(greaterOrEqual(b, a), yes, no)), (std::array{1.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(lanesOf(select(lessThan(a, b), yes, no)), (std::array{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(lanesOf(select(lessOrEqual(a, b), yes, no)), (std::array{1.0f, 1.0f, 0.0f, 1.0f}));
    // As std::max(a, b): `a` unless it is less than `b`, so the NaN and the negative zero stay.
    const auto largest = lanesOf(maxOf(a, b));
    // Checked lane by lane, because comparing arrays would fail on the NaN and miss the sign of
    // the zero.
    EXPECT_EQ(largest[0], 2.0f);
    EXPECT_EQ(largest[1], 2.0f);
    EXPECT_TRUE(std::isnan(largest[2]));
    EXPECT_TRUE(std::signbit(largest[3]));
}

TEST(FlushToZero, HoldsOnlyInsideItsScope) {
    // Volatile makes the multiplications happen at run time, inside and outside the scope as
    // written, and not during compilation.
    volatile float tiny = 1e-37f;
    volatile float product = 1;
    {
        const FlushToZero flush;
        // 1e-37 is still a normal float, but the product, 1e-40, lies below the smallest normal of
        // about 1.2e-38, so it is the result that gets flushed.
        product = tiny * 1e-3f;
    }
    EXPECT_EQ(product, 0.0f);
    // The same product is a nonzero denormal again once the scope has ended.
    EXPECT_GT(tiny * 1e-3f, 0.0f);
}

} // namespace
} // namespace zelvo::simd
