#include "support/Simd.h"

#include "support/FlushToZero.h"

#include <gtest/gtest.h>

#include <numeric>

namespace zelvo::simd {
namespace {

TEST(Simd, DotProductCoversEveryLength) {
    float counting[20];
    std::iota(std::begin(counting), std::end(counting), 1.0f);
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(dot(counting, counting + 1, n) * 3, float(n * (n + 1) * (n + 2))) << n;
}

TEST(Simd, TransposesAMatrix) {
    float cells[16];
    std::iota(std::begin(cells), std::end(cells), 0.0f);
    Float4 rows[] = {load(cells), load(cells + 4), load(cells + 8), load(cells + 12)};
    transpose(rows[0], rows[1], rows[2], rows[3]);
    for (int row = 0; row < 4; ++row) {
        store(cells, rows[row]);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(cells[column], float(4 * column + row));
    }
}

TEST(FlushToZero, HoldsOnlyInsideItsScope) {
    volatile float tiny = 1e-37f;
    volatile float product = 1;
    {
        const FlushToZero flush;
        product = tiny * 1e-3f;
    }
    EXPECT_EQ(product, 0.0f);
    EXPECT_GT(tiny * 1e-3f, 0.0f);
}

} // namespace
} // namespace zelvo::simd
