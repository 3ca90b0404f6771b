/*
 * Checks the convolver that gives each channel a filter of its own and works in blocks of a chosen
 * size. Filters are loaded first, with 0 as the result of success; audio then runs in place, late
 * by one block. A load or swap may keep or drop the past input depending on the sizes and on
 * whether the convolver was active, and several tests pin down which.
 */
#include "dsp/convolution/PartitionedConvolver.h"

#include "tests/dsp/convolution/ConvolverTestTools.h"
#include "tests/support/Reference.h"

namespace {

using namespace zelvo::test;

Channels run(PartitionedConvolver& convolver, const Channels& input) {
    return inBlocks(input, [&](float* const* block, int n) { convolver.process(block, n); });
}

TEST(PartitionedConvolver, MatchesDirectConvolutionOneBlockLateFromTheFirstSample) {
    struct Case {
        int length, blockSize;
    };
    PartitionedConvolver convolver(2); // every load changes the sizes, and so restarts it
    for (const auto [length, blockSize] :
         {Case{255, 256}, {256, 256}, {257, 256}, {5000, 256}, {63, 128}, {1000, 100}, {5, 1}}) {
        SCOPED_TRACE(testing::Message() << length << " taps in blocks of " << blockSize);
        const Signal taps = randomTaps(length);
        const Channels input{noise(length + 900, 1.0, 1), noise(length + 900, 1.0, 2)};
        ASSERT_EQ(convolver.setFilter(taps.data(), length, 31, blockSize), 0);
        // The 31 is only added to the reported latency. The audio itself is late by `blockSize`,
        // as the reference below shows.
        EXPECT_EQ(convolver.getLatency(), blockSize + 31);
        const Channels output = run(convolver, input);
        for (const int channel : {0, 1})
            EXPECT_LT(maxError(output[channel], convolve(input[channel], taps, blockSize)),
                      kConvolutionTolerance);
    }
}

TEST(PartitionedConvolver, SplitMatchesProcessingCopies) {
    Channels responses{randomTaps(300, 1), randomTaps(300, 2), randomTaps(300, 3)};
    PartitionedConvolver convolver(3);
    ASSERT_EQ(convolver.setFilters(pointers(responses).data(), 3, 300, 0, 128), 0);
    const Signal input = noise(1500), bystander = noise(1500, 1.0, 9);
    const Channels bands = run(convolver, Channels(3, input));
    EXPECT_LT(maxError(bands[2], convolve(input, responses[2], 128)), kConvolutionTolerance);

    convolver.reset();
    Channels buffer(6, bystander);
    buffer[1] = input;
    // Reads its input from channel 1 and writes band k to channel 1 + 2k, so channels 1, 3 and 5
    // are replaced. The input's own channel is among them, and the bystanders between them must
    // stay untouched.
    buffer = inBlocks(buffer, [&](float* const* block, int n) { convolver.processSplit(block, n, 1, 2); });
    EXPECT_EQ(buffer, (Channels{bystander, bands[0], bystander, bands[1], bystander, bands[2]}));
}

TEST(PartitionedConvolver, AFilterOfTheSameSizesTakesOverAtTheNextBlockWithAllThePast) {
    const Signal before = randomTaps(500, 1), after = randomTaps(500, 2), input = noise(1500);
    PartitionedConvolver convolver(1), prepared(1);
    convolver.setFilter(before.data(), 500, 0, 128);
    prepared.setFilter(after.data(), 500, 7, 128);

    Signal output = input;
    float* samples = output.data();
    const AllocationCounter allocations;
    // 700 samples end inside the sixth block of 128, so the swap comes while that block is still
    // being played.
    convolver.process(&samples, 700);
    convolver.swapFilters(prepared);
    samples += 700;
    convolver.process(&samples, 800);
    EXPECT_EQ(allocations.count(), 0);

    std::vector<double> expected = convolve(input, after, 128);
    // The old filter is heard up to 6 * 128 = 768. From there the output equals that of a filter
    // loaded from the start, which needs the input from before the swap.
    std::copy_n(convolve(input, before, 128).begin(), 768, expected.begin());
    EXPECT_LT(maxError(output, expected), kConvolutionTolerance);
    // The latency moves with the filter: 128 + 7, the 7 being given to `prepared`.
    EXPECT_EQ(convolver.getLatency(), 135);
}

TEST(PartitionedConvolver, PassesAudioUntilAValidLoadAndAfterDeactivation) {
    const Signal taps = randomTaps(100);
    const Channels input{noise(300)};
    PartitionedConvolver convolver(1);
    // Null taps, a null list, no taps and a block size of 0 are each refused with 1, and the
    // convolver goes on passing audio.
    EXPECT_EQ(convolver.setFilter(nullptr, 100, 0, 64), 1);
    EXPECT_EQ(convolver.setFilters(nullptr, 1, 100, 0, 64), 1);
    EXPECT_EQ(convolver.setFilter(taps.data(), 0, 0, 64), 1);
    EXPECT_EQ(convolver.setFilter(taps.data(), 100, 0, 0), 1);
    EXPECT_EQ(run(convolver, input), input);

    convolver.setFilter(taps.data(), 100, 0, 64);
    const Channels filtered = run(convolver, input);
    convolver.deactivate();
    EXPECT_EQ(convolver.getLatency(), 0);
    EXPECT_EQ(run(convolver, input), input);

    convolver.setFilter(taps.data(), 100, 0, 64);
    // Although the sizes are the same as before, the deactivation has dropped the past, so the
    // first result repeats exactly.
    EXPECT_EQ(run(convolver, input), filtered);
}

} // namespace
