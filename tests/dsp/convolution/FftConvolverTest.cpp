/*
 * Compares the single-channel convolvers with sums computed directly in double precision. The
 * local `run` sends one signal through `inBlocks`, so results must hold for uneven block sizes, a
 * block of no samples among them, and processing may not allocate. A convolver keeps its past
 * between calls of `run`, which is why a test either resets it before repeating a signal or counts
 * on what is still sounding.
 */
#include "dsp/convolution/FftConvolver.h"

#include "tests/dsp/convolution/ConvolverTestTools.h"
#include "tests/support/Reference.h"

namespace {

using namespace zelvo::test;

template <class Convolver>
Signal run(Convolver& convolver, const Signal& input) {
    return inBlocks({input}, [&](float* const* block, int n) { convolver.process(block[0], n); })[0];
}

/// Five resonators as a1, a2, b0, b1: one more than fills a vector.
const Signal kSections{-1.6f, 0.81f, 0.05f,  -0.02f, 0.9f,  0.7f, -0.1f, 0.04f, -0.3f, 0.6f,
                       0.08f, 0.07f, -0.95f, 0.0f,   0.03f, 0.0f, 1.5f,  0.85f, 0.02f, -0.03f};

TEST(FftConvolver, MatchesDirectConvolutionWithTheSectionsAfterTheLastTap) {
    struct Case {
        int numTaps, fftSize;
    };
    // The expected delay is half the transform size: none up to 255 taps, where the size is 0,
    // then 128 for 256 taps and 1024 for 5000.
    for (const auto [numTaps, fftSize] :
         {Case{0, 0}, {1, 0}, {255, 0}, {256, 256}, {257, 512}, {5000, 2048}}) {
        const Signal taps = randomTaps(numTaps);
        const Signal input = noise(numTaps + fftSize + 1200);
        std::vector<double> expected = convolve(input, taps, fftSize / 2);
        for (const int numSections : {0, 5}) {
            SCOPED_TRACE(testing::Message() << numTaps << " taps, " << numSections << " sections");
            // `expected` carries over between the two passes. The first adds no section and the
            // second adds all five, each fed by the input delayed by the latency and the whole
            // length of the taps.
            for (size_t i = 0; i < size_t{4} * numSections; i += 4) {
                const ReferenceBiquad section{kSections[i + 2], kSections[i + 3], 0, kSections[i],
                                              kSections[i + 1]};
                addTo(expected, filter(delayed(input, numTaps + fftSize / 2), {section}));
            }
            FftConvolver built(taps.data(), kSections.data(), numTaps, numSections);
            FftConvolver convolver = std::move(built);
            EXPECT_EQ(convolver.getFftSize(), fftSize);
            const Signal output = run(convolver, input);
            EXPECT_LT(maxError(output, expected), kConvolutionTolerance);

            convolver.reset();
            EXPECT_EQ(run(convolver, input), output);
        }
    }
}

TEST(FftConvolver, NegativeCountsMakeASilentFilter) {
    FftConvolver convolver(nullptr, nullptr, -3, -1);
    EXPECT_EQ(peak(run(convolver, noise(300))), 0.0);
}

TEST(FftConvolverEngine, ANewFilterStartsAtTheNextBlockWithoutThePast) {
    FftConvolverEngine engine(16);
    EXPECT_EQ(run(engine, noise(20)), noise(20));

    const Signal echoes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    const Signal other{3, 0, 0, 0, 0, 0, 0, 0, 4};
    engine.loadFilter(echoes.data(), 17);
    run(engine, impulse(8, 2));
    engine.loadFilter(other.data(), 9);

    // The first echo is already in the overlap; the second is never made.
    Signal expected(40);
    // The old impulse at 2, tap 7 and the latency of 8 make 17, which is 9 after the 8 samples
    // already run; tap 16 would have sounded at 18. The new impulse at 5 gives 5 + 8 = 13 and,
    // through tap 8, 21.
    expected[9] = 1;
    expected[13] = 3;
    expected[21] = 4;
    EXPECT_LT(maxError(run(engine, impulse(40, 5)), expected), kConvolutionTolerance);
}

} // namespace
