/*
 * Checks a matrix of filters, from several inputs to several outputs, against sums of direct
 * convolutions. Filters are loaded as nested lists, and audio then runs in place through `run` or
 * into separate channels. The convolvers here have a transform of two blocks and so answer one
 * block of 128 samples late. The later tests cover what has to be forgotten or kept when inputs
 * drop out, filters are swapped or the convolver is unloaded.
 */
#include "dsp/convolution/MimoFftConvolver.h"

#include "tests/dsp/convolution/ConvolverTestTools.h"
#include "tests/support/Reference.h"

namespace {

using namespace zelvo::test;

constexpr size_t kBlock = 128;
// The 11 extra samples make the signal end inside a block.
constexpr size_t kLength = 9 * kBlock + 11;

Channels run(MimoFftConvolver& convolver, const Channels& buffer, int numInputs, int numOutputs,
             size_t blockSize = 50) {
    const auto process = [&](float* const* block, int n) {
        // Without separate outputs the results replace the inputs, so the buffer needs as many
        // channels as the larger of the two counts.
        convolver.process(block, n, numInputs, nullptr, numOutputs, false);
    };
    return inBlocks(buffer, process, {blockSize});
}

TEST(MimoFftConvolver, PathsOfMixedLengthsMatchDirectConvolutionInAnyBlockSize) {
    const MimoFilterMatrix byInput{{randomTaps(1, 1), randomTaps(3 * kBlock, 2), randomTaps(kBlock, 3)},
                                   {randomTaps(kBlock + 1, 4), randomTaps(kBlock, 5)}};
    // The same paths with the indices exchanged, output first. The path from input 1 to output 2
    // is simply absent in one form and an empty list in the other; both must add nothing.
    const MimoFilterMatrix byOutput{
        {byInput[0][0], byInput[1][0]}, {byInput[0][1], byInput[1][1]}, {byInput[0][2], {}}};
    const Channels input{noise(kLength, 1.0, 1), noise(kLength, 1.0, 2), noise(kLength, 1.0, 3)};

    MimoFftConvolver convolver(2 * kBlock, 2, 3);
    convolver.loadFilters(byInput, false);
    const Channels output = run(convolver, input, 2, 3, kBlock);
    for (size_t o = 0; o < 3; ++o) {
        std::vector<double> expected = convolve(input[0], byOutput[o][0], kBlock);
        addTo(expected, convolve(input[1], byOutput[o][1], kBlock));
        EXPECT_LT(maxError(output[o], expected), kConvolutionTolerance) << o;
    }

    convolver.loadFilters(byOutput, true);
    // Sizes of 1, 127 and 391 samples must give the very same floats as whole blocks, so the
    // comparison has no tolerance.
    for (const size_t blockSize : {size_t{1}, kBlock - 1, 3 * kBlock + 7}) {
        convolver.reset();
        EXPECT_EQ(run(convolver, input, 2, 3, blockSize), output) << blockSize;
    }
}

TEST(MimoFftConvolver, AccumulatesIntoOtherChannelsAndIgnoresPathsBeyondItsSize) {
    const Signal taps = randomTaps(200), bed = noise(kLength, 1.0, 5);
    MimoFftConvolver convolver(2 * kBlock, 1, 1);
    convolver.loadFilters({{taps, taps}, {taps, taps}}, false);
    const Channels input{noise(kLength), bed, bed};
    // The outputs start at channel 1. Although two inputs and a 2 by 2 matrix are given, the 1 by
    // 1 convolver uses the first path alone and leaves channel 2 as it was.
    const Channels output = inBlocks(
        input, [&](float* const* block, int n) { convolver.process(block, n, 2, block + 1, 0, true); });

    std::vector<double> expected(bed.begin(), bed.end());
    addTo(expected, convolve(input[0], taps, kBlock));
    EXPECT_EQ(output[0], input[0]);
    EXPECT_LT(maxError(output[1], expected), kConvolutionTolerance);
    EXPECT_EQ(output[2], bed);
}

TEST(MimoFftConvolver, AnInputThatReturnsBringsNoOldAudio) {
    MimoFftConvolver convolver(2 * kBlock, 2, 1);
    convolver.loadFilters({{{1.0f}}, {randomTaps(4 * kBlock)}}, false);
    const Channels silence(2, Signal(5 * kBlock));
    run(convolver, Channels(2, noise(5 * kBlock)), 2, 1);
    // Input 1 is absent for these five blocks. Its four blocks of taps would still ring with the
    // noise from before if its past were kept for its return.
    run(convolver, silence, 1, 1);
    EXPECT_EQ(run(convolver, silence, 2, 1), silence);
}

TEST(MimoFftConvolver, SwappedFiltersStartAtTheNextBlockAndSilenceTheOutputsTheyLack) {
    const Signal before = randomTaps(3 * kBlock, 1), after = randomTaps(2 * kBlock, 2);
    MimoFftConvolver convolver(2 * kBlock, 1, 2), prepared(2 * kBlock, 1, 2);
    convolver.loadFilters({{before, before}}, false);
    prepared.loadFilters({{after}}, false);
    run(convolver, Channels(2, noise(4 * kBlock)), 1, 2);

    const AllocationCounter allocations;
    convolver.swapFilters(prepared);
    EXPECT_EQ(allocations.count(), 0);
    // Loads without a single tap do not displace the swapped filters, as the comparison with
    // `after` shows.
    convolver.loadFilters({{{}, {}}}, false);
    convolver.loadFilters({}, false);

    // The old filters still own the block being played, and overlap into one more.
    const Signal input = noise(kLength, 1.0, 3);
    const Channels output = run(convolver, Channels(2, input), 1, 2);
    const std::vector<double> expected = convolve(input, after, kBlock);
    // The new filters know nothing of the noise played earlier. With that past, samples 256 to 382
    // would differ, since the last of the 256 taps reaches back 255 + 128 samples.
    EXPECT_LT(maxError(tail(output[0], kLength - 2 * kBlock), std::span(expected).subspan(2 * kBlock)),
              kConvolutionTolerance);
    // Here one block is enough: an output without a new filter does not play the old overlap
    // either.
    EXPECT_EQ(peak(tail(output[1], kLength - kBlock)), 0.0);
}

TEST(MimoFftConvolver, LeavesAudioAloneWhileUnloaded) {
    const Channels input{noise(kLength)};
    MimoFftConvolver convolver(2 * kBlock, 1, 1);
    EXPECT_EQ(run(convolver, input, 1, 1), input);
    convolver.loadFilters({{{0.5f}}}, false);
    EXPECT_TRUE(convolver.isLoaded());
    convolver.unload();
    EXPECT_EQ(run(convolver, input, 1, 1), input);
}

} // namespace
