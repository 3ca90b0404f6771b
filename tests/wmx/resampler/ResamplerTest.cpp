/*
 * Tests sample-rate conversion in two forms: a whole array at once, and a stream fed block by
 * block through a created resampler. Sines near the band edge check gain, delay and alias
 * rejection, and the whole-array result is the reference for the stream. A resampler is created
 * through an output pointer, fed in order, and destroyed by the caller.
 */
#include "wmx/resampler/Resampler.h"

#include "tests/wmx/ArrayChecks.h"

#include <algorithm>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

using zelvo::test::fromDb;

ArrayXd sine(Eigen::Index length, double cyclesPerSample) {
    return tabulate<ArrayXd>(length, [=](int i) { return std::sin(2 * kPi * cyclesPerSample * i); });
}

// The ends are left out because the filter lacks neighbouring samples there.
ArrayXd middleFifth(const ArrayXd& signal) {
    return signal.segment(signal.size() * 2 / 5, signal.size() / 5);
}

TEST(Resampler, PassesTheBandUndelayedAndRejectsAliases) {
    for (auto [ratio, attenuationDb] :
         {std::pair{0.1, 60}, {44100.0 / 48000, 140}, {2.0, 180}, {10.0, 100}}) {
        // The side with the lower rate gets about 10000 samples: ratio 0.1 takes 100000 in, ratio
        // 10 gives 100000 out.
        const auto length = static_cast<int>(10000 / std::min(ratio, 1.0));
        const double nyquist = 0.5 * std::min(ratio, 1.0);
        const ArrayXd passed = resampleArray(sine(length, 0.99 * nyquist), ratio, attenuationDb);
        // Dividing by the ratio turns cycles per input sample into cycles per output sample. The
        // ideal sine starts at phase 0 as the input does, so any delay would show as an error.
        const ArrayXd ideal = sine(std::lround(length * ratio), 0.99 * nyquist / ratio);
        ASSERT_EQ(passed.size(), ideal.size());
        // The 6 dB allow twice the stopband amplitude: about 2e-5 for an attenuation of 100 dB.
        EXPECT_TRUE(near(middleFifth(passed), middleFifth(ideal), fromDb(6 - attenuationDb))) << ratio;
        // When the rate rises, a tone above this limit would exceed half the input rate and could
        // not exist in the input.
        if (ratio < 1) {
            const ArrayXd alias = resampleArray(sine(length, 1.01 * nyquist), ratio, attenuationDb);
            EXPECT_LT(middleFifth(alias).abs().maxCoeff(), fromDb(-attenuationDb)) << ratio;
        }
    }
}

TEST(Resampler, TheLengthIsRoundedAndUnityCopies) {
    const ArrayXf signal = noiseArray(5);
    EXPECT_TRUE(near(resampleArray(signal, 1, 100), signal, 0));
    // 5 · 0.5 = 2.5 samples are rounded up to 3.
    EXPECT_EQ(resampleArray(signal, 0.5, 100).size(), 3);
    EXPECT_EQ(resampleArray(ArrayXd(), 2, 100).size(), 0);
    for (double ratio : {0.0, -1.0, kNan, kInfinity})
        EXPECT_EQ(resampleArray(signal, ratio, 100).size(), 0) << ratio;
    EXPECT_THROW(resampleArray(signal, 1e30, 100), std::bad_alloc);
}

TEST(Resampler, AStreamGivesTheSameSamplesHoweverItIsCut) {
    const ArrayXf signal = noiseArray(80000);
    const ArrayXf whole = resampleArray(signal, 1.5, 100);
    for (Eigen::Index blockLength : {37, 4096}) { // The second is more than the converter was promised.
        Resampler* resampler = nullptr;
        ASSERT_TRUE(createResampler(&resampler, 1.5, 64, 100));
        std::vector<float> streamed;
        for (Eigen::Index start = 0; start < signal.size(); start += blockLength) {
            const ArrayXf block = signal.segment(start, std::min(blockLength, signal.size() - start));
            const ArrayXf output = resampleBlock(resampler, block);
            streamed.insert(streamed.end(), output.begin(), output.end());
            // An empty block between two others must give nothing and leave the stream's state
            // untouched.
            EXPECT_EQ(resampleBlock(resampler, ArrayXf()).size(), 0);
        }
        destroyResampler(resampler);
        // The last samples stay inside the converter, so the stream ends before the whole result.
        // Requiring a quarter of its length keeps the comparison below from passing on almost no
        // output.
        ASSERT_GT(std::ssize(streamed), whole.size() / 4);
        EXPECT_TRUE(near(toArray(streamed), whole.head(std::ssize(streamed)), 0)) << blockLength;
    }
}

TEST(Resampler, CreationChecksItsArguments) {
    Resampler* resampler = nullptr;
    for (double ratio : {0.0999, 10.000001, kNan})
        EXPECT_FALSE(createResampler(&resampler, ratio, 64, 100)) << ratio;
    EXPECT_FALSE(createResampler(&resampler, 2, 0, 100));
    EXPECT_FALSE(createResampler(nullptr, 2, 64, 100));
    // Failed creations leave the pointer null, and destroying null must be accepted.
    EXPECT_EQ(resampler, nullptr);
    destroyResampler(resampler);
    for (double ratio : {0.1, 10.0}) {
        ASSERT_TRUE(createResampler(&resampler, ratio, 64, 100));
        destroyResampler(resampler);
    }
}

} // namespace
} // namespace ZelvoWmxEigen::wmxEigen
