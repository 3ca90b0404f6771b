/*
 * Checks a filter that joins FIR taps to a parallel bank of second-order sections. One test
 * applies a hand-made filter and compares it with reference convolution and recursion. The design
 * tests start from responses whose poles or samples are known, and read the result from the
 * section coefficients or by sending an impulse through the designed filter.
 */
#include "wmx/ParallelFilter.h"

#include "tests/support/Reference.h"
#include "tests/wmx/ArrayChecks.h"

#include <algorithm>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

/// The energy of the filter's error against the response's, in dB.
double modelErrorDb(const ParallelFilter& filter, const ArrayXf& response) {
    // An impulse as long as the response yields the filter's own impulse response, so the two
    // arrays subtract sample by sample.
    const ArrayXf error =
        applyParallelFilter(toArray(zelvo::test::impulse(response.size())), filter) - response;
    return zelvo::test::toDb(zelvo::test::rms(samplesOf(error)) / zelvo::test::rms(samplesOf(response)));
}

TEST(ParallelFilter, RunsItsSectionsBehindTheTaps) {
    const ArrayXf signal = noiseArray(200);
    // With no taps the sections act at once; with 300 their delay is longer than the 200 samples
    // of the signal.
    for (int tapCount : {0, 1, 13, 300}) {
        // A section is listed as a1, a2, b0, b1, so the second one has no feedback and is a plain
        // gain of 2 on the delayed signal.
        const ParallelFilter filter{noiseArray(tapCount, 2), {{-1.2f, 0.7f, 0.5f, -0.3f}, {0, 0, 2, 0}}};
        const zelvo::test::Signal delayed = zelvo::test::delayed(samplesOf(signal), tapCount);
        ArrayXd expected = toArray<ArrayXd>(zelvo::test::convolve(samplesOf(signal), samplesOf(filter.fir)));
        for (const auto& [a1, a2, b0, b1] : filter.sections)
            expected += toArray<ArrayXd>(zelvo::test::filter(delayed, {{b0, b1, 0, a1, a2}}));
        EXPECT_TRUE(near(applyParallelFilter(signal, filter), expected, 1e-5)) << tapCount;
    }
}

TEST(ParallelFilter, FindsDampedSines) {
    const ArrayXf response = tabulate(3000, [](int n) {
        const auto mode = [n](double hz, double radius) {
            return std::pow(radius, n) * std::sin(2 * kPi * hz * n / kRate);
        };
        return mode(200, 0.995) + mode(1000, 0.99) + mode(3000, 0.98);
    });
    const ParallelFilter filter = designParallelFilter(response, 32, 4, kRate);
    EXPECT_TRUE(near(filter.fir, response.head(32), 0));
    ASSERT_EQ(filter.sections.size(), 4u);

    // A section with poles of radius r and angle θ has a1 = -2r·cos θ and a2 = r², so the arc
    // cosine gives θ. For the 1000 Hz mode a2 is 0.99² = 0.9801. Reading sections 0 to 2 relies on
    // the spare fourth one coming last.
    ArrayXd frequenciesHz = tabulate<ArrayXd>(3, [&](int i) {
        const ParallelSection& section = filter.sections[i];
        return std::acos(-section.a1 / (2 * std::sqrt(double{section.a2}))) * kRate / (2 * kPi);
    });
    std::sort(frequenciesHz.begin(), frequenciesHz.end());
    EXPECT_TRUE(near(frequenciesHz, doubles({200, 1000, 3000}), 0.1));
    EXPECT_LT(modelErrorDb(filter, response), -60);
}

TEST(ParallelFilter, FitsRealPolesAndADirectTermWithSectionsToSpare) {
    const ArrayXf response = tabulate(1500, [](int n) {
        // Three real poles, and an extra 3 at n = 0 that no decaying mode explains: the first
        // sample is 1 - 2 + 0.5 + 3 = 2.5.
        return std::pow(0.98, n) - 2 * std::pow(0.9, n) + 0.5 * std::pow(0.5, n) + (n == 0 ? 3 : 0);
    });
    const ParallelFilter filter = designParallelFilter(response, 0, 12, 44100);
    EXPECT_EQ(filter.sections.size(), 12u);
    EXPECT_LT(modelErrorDb(filter, response), -60);
}

TEST(ParallelFilter, WithoutPolesOnlyTheDirectTermRemains) {
    // Two taps take 1 and 2, and the tail starts with 3. Whether the last sample is 0.5 or 0, the
    // output must end in 0, as the 3 is kept but no mode is fitted after it.
    for (auto [sectionCount, lastSample] : {std::pair{1, 0.5}, {3, 0.0}}) {
        const ParallelFilter filter =
            designParallelFilter(floats({1, 2, 3, lastSample}), 2, sectionCount, kRate);
        EXPECT_EQ(std::ssize(filter.sections), sectionCount);
        EXPECT_TRUE(near(applyParallelFilter(floats({1, 0, 0, 0}), filter), floats({1, 2, 3, 0}), 1e-6));
    }
}

TEST(ParallelFilter, RoundingNeverLeavesAPoleOnTheUnitCircle) {
    const Complex slow = std::polar(0.9999, 1e-5);
    for (const ParallelSection& section :
         {sectionFromModes({0.9999, 1}, {0.9997, 1}), sectionFromModes({slow, 1}, {std::conj(slow), 1})}) {
        // The sum is the denominator at z = 1. For poles 0.9999 and 0.9997 it is 0.0001 · 0.0003 =
        // 3e-8, less than the float spacing of 1.2e-7 just below 2, so rounding a1 carelessly
        // could make it zero or negative. The literal 1.0 keeps the check itself in double.
        EXPECT_GT(1.0 + section.a1 + section.a2, 0);
        EXPECT_GT(section.a2, 0.999);
    }
}

TEST(ParallelFilter, UnusableArgumentsGiveAnEmptyFilter) {
    const ArrayXf response = noiseArray(10);
    // The second case has as many taps as the response has samples, which leaves no tail for the
    // sections.
    for (const ParallelFilter& filter :
         {designParallelFilter(response, -1, 2, kRate), designParallelFilter(response, 10, 2, kRate),
          designParallelFilter(response, 2, 0, kRate), designParallelFilter(response, 2, 257, kRate),
          designParallelFilter(response, 2, 2, 0), designParallelFilter(floats({1, 2, kNan}), 1, 2, kRate)}) {
        EXPECT_EQ(filter.fir.size(), 0);
        EXPECT_TRUE(filter.sections.empty());
    }
}

} // namespace
} // namespace ZelvoWmxEigen::wmxEigen
