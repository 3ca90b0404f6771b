/*
 * Compares vector kernels with scalar loops, element by element and exactly, over noise of several
 * lengths. The VectorKernels fixture supplies two fixed inputs and one output that each kernel
 * overwrites before expect_output looks at it. Separate tests cover signs at zero and gain ramps
 * over multichannel buffers.
 */
#include "zdsp/core/vector_math.h"

#include "tests/support/Signals.h"
#include "zdsp/core/io_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zelvo::test;

namespace {

class VectorKernels : public testing::TestWithParam<int> {
protected:
    template <class Element>
    void expect_output(Element element) const {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[i], element(i)) << "element " << i;
    }

    const int n = GetParam();
    const Signal a = noise(n, 1, 1);
    const Signal b = noise(n, 1, 2);
    Signal out = Signal(n);
};

TEST_P(VectorKernels, EqualScalarLoops) {
    zdsp_vec_add(a.data(), b.data(), out.data(), n);
    expect_output([&](int i) { return a[i] + b[i]; });
    zdsp_vec_sub(a.data(), b.data(), out.data(), n);
    expect_output([&](int i) { return a[i] - b[i]; });
    zdsp_vec_mul(a.data(), b.data(), out.data(), n);
    expect_output([&](int i) { return a[i] * b[i]; });
    zdsp_vec_div(a.data(), b.data(), out.data(), n);
    expect_output([&](int i) { return a[i] / b[i]; });
    zdsp_vec_scale(a.data(), 0.3f, out.data(), n);
    expect_output([&](int i) { return a[i] * 0.3f; });
    zdsp_vec_abs(a.data(), out.data(), n);
    expect_output([&](int i) { return std::abs(a[i]); });
    zdsp_vec_clamp(a.data(), out.data(), -0.2f, 0.4f, n);
    expect_output([&](int i) { return std::clamp(a[i], -0.2f, 0.4f); });
    // The bounds are crossed on purpose to fix their order: the lower one lifts each value to 0.5,
    // then the upper one brings it down to -0.5.
    zdsp_vec_clamp_inplace(out.data(), 0.5f, -0.5f, n);
    expect_output([](int) { return -0.5f; });
    zdsp_ramp_fill(out.data(), n, 1, 0.5f);
    expect_output([](int i) { return 1 + 0.5f * static_cast<float>(i); });

    const Signal pairs = noise(2 * out.size());
    zdsp_vec_complex_magnitude(pairs.data(), out.data(), n);
    expect_output([&](size_t i) {
        return std::sqrt(pairs[2 * i] * pairs[2 * i] + pairs[2 * i + 1] * pairs[2 * i + 1]);
    });
}

TEST_P(VectorKernels, FindAMaximumInAnyPlace) {
    for (int place = 0; place < n; ++place) {
        out = a;
        // A NaN in the last element must not win. It stays there until place reaches the end and
        // overwrites it; with a single element there is no other value to find.
        out[n - 1] = n > 1 ? NAN : 0;
        out[place] = 2;
        EXPECT_EQ(zdsp_vec_max(out.data(), n), 2);
        out[place] = -3;
        EXPECT_EQ(zdsp_vec_max_abs(out.data(), n), 3);
    }
    // The ramp runs from -1 down to -n, so a search that started from zero would give the wrong
    // maximum. For n = 4 the mean is -10 / 4 = -2.5.
    zdsp_ramp_fill(out.data(), n, -1, -1);
    EXPECT_EQ(zdsp_vec_max(out.data(), n), -1);
    EXPECT_EQ(zdsp_vec_mean(out.data(), n), -0.5 * (n + 1));
}

// Lengths 1 to 9 leave different remainders after groups of four or eight.
INSTANTIATE_TEST_SUITE_P(Lengths, VectorKernels, testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 256));

TEST(VectorSigns, DifferOnlyAtZero) {
    const Signal input{-2, -0.0f, 0, 3, -0.0f};
    Signal output(5);
    zdsp_vec_sign(input.data(), output.data(), 5);
    EXPECT_EQ(output, (Signal{-1, 0, 0, 1, 0}));
    // Negative zero counts as positive here, so the sign bit alone cannot decide.
    zdsp_vec_sign_nonzero(input.data(), output.data(), 5);
    EXPECT_EQ(output, (Signal{-1, 1, 1, 1, 1}));
}

TEST(IoRamp, StartsAnewInEachChannelAndStopsOneStepShort) {
    Channels source{Signal(5, 1), Signal(5, 2)};
    Channels sum(2, Signal(5, 10));
    auto source_pointers = pointers(source);
    auto sum_pointers = pointers(sum);
    const auto source_io = zdsp::make_io_buffer(source_pointers.data(), 2, 5);
    const auto sum_io = zdsp::make_io_buffer(sum_pointers.data(), 2, 5);

    // Five frames from 5 to 0 take steps of -1, so the gains are 5, 4, 3, 2, 1 and the target is
    // not reached. The second channel starts at 5 again: 10 + 5 * 2 = 20.
    zdsp_io_mix_ramp(&sum_io, &source_io, 5, 0);
    EXPECT_EQ(sum, (Channels{{15, 14, 13, 12, 11}, {20, 18, 16, 14, 12}}));
    zdsp_io_gain_ramp(&source_io, 0, 1.25f);
    EXPECT_EQ(source, (Channels{{0, 0.25f, 0.5f, 0.75f, 1}, {0, 0.5f, 1, 1.5f, 2}}));
}

} // namespace
