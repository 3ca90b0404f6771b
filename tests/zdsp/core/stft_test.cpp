/*
 * Drives a short-time Fourier transform engine in place, block by block, and compares its output,
 * latency and spectra with delayed input and a reference DFT. The engine struct owns the memory,
 * passes each frame on to a replaceable on_frame and closes the transform at the end. With the
 * default on_frame the spectra stay untouched, so the output should be the input delayed by the
 * latency. Channel, hop and block settings are made before the samples that they apply to.
 */
#include "zdsp/core/stft.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/zdsp/fft/reference_dft.h"
#include "zdsp/core/rfft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace zelvo::test;

/// An engine in dirty, misaligned memory of exactly the size that it asks for.
struct engine {
    explicit engine(zdsp_stft_config config) : memory(1 + zdsp_stft_get_memory_size(&config), 0x7f) {
        // Init takes a plain function and a context, so the lambda captures nothing and finds the
        // engine through the context. It looks up on_frame at each call, which lets a test replace
        // it after construction.
        const auto callback = [](void* context, zdsp_complex** spectra, int num_bins) {
            static_cast<engine*>(context)->on_frame(spectra, num_bins);
        };
        std::int8_t* running = memory.data() + 1;
        status = zdsp_stft_init(&stft, &config, callback, this, &running);
        EXPECT_LE(running, memory.data() + memory.size());
    }
    // The transform keeps the address of this engine as its context, so the engine must stay where
    // it was built. Deleting the copy also rules out an implicit move.
    engine(const engine&) = delete;
    ~engine() {
        // A refused configuration leaves the pointer null, and then there is nothing to close.
        if (stft != nullptr)
            zdsp_stft_close(stft);
    }

    Channels process(Channels channels, int block_size) const {
        for (size_t start = 0; start < channels[0].size(); start += block_size) {
            const auto block = pointers(channels, start);
            const auto frames = static_cast<int>(std::min<size_t>(block_size, channels[0].size() - start));
            // Counting starts after the pointer list is built, since that vector allocates memory
            // itself.
            const AllocationCounter allocations;
            zdsp_stft_process(stft, block.data(), block.data(), frames);
            EXPECT_EQ(allocations.count(), 0);
        }
        return channels;
    }

    std::vector<std::int8_t> memory;
    std::function<void(zdsp_complex**, int)> on_frame = [](zdsp_complex**, int) {};
    zdsp_stft* stft = nullptr;
    zdsp_status status;
};

TEST(Stft, IsAPureDelayOfTheReportedLatency) {
    struct framing {
        int block_size, hop, lead;
    };
    const Channels input{noise(4800, 1.0, 1), noise(4800, 1.0, 2)};
    for (const int size : {512, 1024, 2048}) {
        // The lead is the greatest common divisor of block and hop. Blocks of 384 with a hop of
        // 256 give 128, so 512 points have a latency of 384; single samples give a lead of 1 and a
        // latency of 511.
        for (const auto [block_size, hop, lead] : {framing{1, 256, 1},
                                                   {100, 256, 4},
                                                   {128, 256, 128},
                                                   {256, 256, 256},
                                                   {384, 256, 128},
                                                   {512, 256, 256},
                                                   {256, 64, 64}}) {
            SCOPED_TRACE(testing::Message() << size << " points, block " << block_size << ", hop " << hop);
            const engine subject({2, 2, size});
            ASSERT_EQ(zdsp_stft_set_hop(subject.stft, hop), 0);
            ASSERT_EQ(zdsp_stft_set_channels(subject.stft, 2, 2, 48000, block_size), ZDSP_OK);
            EXPECT_EQ(zdsp_stft_get_latency(subject.stft), size - lead);
            Channels whole_blocks = input;
            // process would end on a shorter block, which would not match the block size announced
            // above, so the input is cut to whole blocks.
            for (Signal& channel : whole_blocks)
                channel.resize(channel.size() / block_size * block_size);
            const Channels output = subject.process(whole_blocks, block_size);
            for (const int channel : {0, 1})
                EXPECT_LT(maxError(output[channel], delayed(whole_blocks[channel], size - lead)), 1e-5);
        }
    }
}

TEST(Stft, CallbackSeesTheWindowedSpectrumOfTheLatestSamples) {
    constexpr int size = 512;
    engine subject({1, 1, size});
    std::vector<zdsp_complex> seen(size / 2 + 1);
    int frames = 0;
    subject.on_frame = [&](zdsp_complex** spectra, int num_bins) {
        ASSERT_EQ(num_bins, size / 2 + 1);
        std::copy_n(spectra[0], num_bins, seen.begin());
        ++frames;
    };
    const Signal input = noise(900);
    subject.process({input}, 100);

    Spectrum windowed(size);
    // With a hop of 256, frames are due at samples 256, 512 and 768. The last one covers samples
    // 256 to 767, and the remaining 132 complete no further frame.
    for (int k = 0; k < size; ++k)
        windowed[k] = input[256 + k] * std::sin(std::numbers::pi * k / size);
    EXPECT_EQ(frames, 3);
    EXPECT_LT(relative_error(widened(seen), dft(windowed, false, size)), 1e-6);
    // The mean square of the sine window is 1/2, and the expected norm is the reciprocal of its
    // root.
    EXPECT_NEAR(zdsp_stft_get_window_norm(subject.stft), std::numbers::sqrt2, 1e-5);
}

TEST(Stft, ALongerHopStillAnalysesTheLatestSamples) {
    constexpr int size = 512;
    engine subject({1, 1, size});
    zdsp_stft_reset(subject.stft);
    std::vector<zdsp_complex> seen(size / 2 + 1);
    subject.on_frame = [&](zdsp_complex** spectra, int num_bins) {
        std::copy_n(spectra[0], num_bins, seen.begin());
    };
    const Signal input = noise(640, 1.0, 7);
    ASSERT_EQ(zdsp_stft_set_hop(subject.stft, 128), 0);
    subject.process({Signal(input.begin(), input.begin() + 384)}, 128);
    // The hop changes without a reset, so the history has to survive. The next frame comes after
    // 256 more samples, at 640, and covers samples 128 to 639.
    ASSERT_EQ(zdsp_stft_set_hop(subject.stft, 256), 0);
    subject.process({Signal(input.begin() + 384, input.end())}, 128);

    Spectrum windowed(size);
    for (int k = 0; k < size; ++k)
        windowed[k] = input[128 + k] * std::sin(std::numbers::pi * k / size);
    EXPECT_LT(relative_error(widened(seen), dft(windowed, false, size)), 1e-6);
}

TEST(Stft, SynthesisesTheActiveOutputsAndResetForgetsThePast) {
    engine subject({1, 3, 1024});
    subject.on_frame = [](zdsp_complex** spectra, int num_bins) {
        std::transform(spectra[0], spectra[0] + num_bins, spectra[1], std::negate());
    };
    zdsp_stft_set_channels(subject.stft, 1, 3, 48000, 256);
    const Channels input{noise(2048), Signal(2048, 1.0f), Signal(2048, 1.0f)};
    // 1100 samples are four blocks of 256 and 76 more, so the reset has to drop a partly filled
    // hop as well as the overlapping tails.
    subject.process({noise(1100), noise(1100), noise(1100)}, 256);
    zdsp_stft_reset(subject.stft);
    zdsp_stft_set_output_channels(subject.stft, 2);
    // There is room for only three outputs, so this request changes nothing and two stay active.
    zdsp_stft_set_output_channels(subject.stft, 4);

    const Channels output = subject.process(input, 256);
    Signal expected = delayed(input[0], 768);
    EXPECT_LT(maxError(output[0], expected), 1e-5);
    std::ranges::transform(expected, expected.begin(), std::negate());
    EXPECT_LT(maxError(output[1], expected), 1e-5);
    // The third output is inactive and its buffer is left alone. As processing is in place, it
    // still holds its input.
    EXPECT_EQ(output[2], input[2]);
}

TEST(Stft, RefusesWhatItHasNoRoomFor) {
    for (const zdsp_stft_config config :
         {zdsp_stft_config{1, 1, 256}, {1, 1, 640}, {1, 1, 768}, {1, 1, 4096}, {9, 1, 512}, {1, 9, 512}}) {
        const engine refused(config);
        EXPECT_NE(refused.status, ZDSP_OK);
        EXPECT_EQ(refused.stft, nullptr);
    }

    const engine subject({1, 2, 512});
    EXPECT_EQ(zdsp_stft_set_channels(subject.stft, 2, 2, 48000, 256), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(zdsp_stft_set_channels(subject.stft, 1, 3, 48000, 256), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(zdsp_stft_set_channels(subject.stft, 1, 2, 48000, 0), ZDSP_ERR_CHANNELS);
    for (const int hop : {-256, 0, 100, 512})
        EXPECT_EQ(zdsp_stft_set_hop(subject.stft, hop), 1);
    EXPECT_EQ(zdsp_stft_get_hop(subject.stft), 256);
    // No block size has been accepted yet, so the latency is the full size without any lead.
    EXPECT_EQ(zdsp_stft_get_latency(subject.stft), 512);
}

TEST(Rfft, InitFailsWithoutAPlan) {
    std::vector<std::int8_t> memory(1 + zdsp_rfft_get_memory_size(4, ZDSP_RFFT_FORWARD, 1));
    zdsp_rfft* fft = nullptr;
    // The memory is sized for 4 points only, so the refusal must come before anything is laid out
    // for 768.
    EXPECT_NE(zdsp_rfft_init(&fft, 768, ZDSP_RFFT_FORWARD, 1, memory.data() + 1), ZDSP_OK);
    EXPECT_EQ(fft, nullptr);

    ASSERT_EQ(zdsp_rfft_init(&fft, 4, ZDSP_RFFT_FORWARD, 1, memory.data() + 1), ZDSP_OK);
    std::vector<zdsp_complex> bins(3);
    zdsp_rfft_forward(fft, Signal{1, 2, 3, 4}.data(), bins.data(), 4);
    EXPECT_EQ(bins, (std::vector<zdsp_complex>{{10, 0}, {-2, 2}, {-2, 0}}));
    zdsp_rfft_close(fft);
}

} // namespace
