/*
 * Checks how filter presets are decoded and how the two-in, two-out convolver plays them. The
 * fixture carves a filter set and a convolver out of one memory block; a preset is decoded into
 * the set, its filter for 48000 Hz is started on the convolver, and audio then runs through in
 * place. Decoding and picking are separate steps, so a preset can decode well and still yield no
 * matrix.
 */
#include "tests/support/FilterBlobs.h"
#include "tests/support/Reference.h"
#include "zdsp/core/mimo_convolver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zelvo::test;
using namespace zelvo::test::wire;

class Mimo : public testing::Test {
protected:
    Mimo() {
        std::int8_t* running = memory.data();
        zdsp_mimo_filter_set_init(&set, 2, 4, 8192, &running);
        zdsp_mimo_convolver_init(&convolver, 512, 2, 2, 32, &running);
    }
    ~Mimo() override { zdsp_mimo_convolver_close(convolver); }

    zdsp_status decode(const std::string& bytes) {
        return zdsp_mimo_filter_set_decode(set, bytes.data(), bytes.size());
    }
    zdsp_mimo_matrix matrix() { return zdsp_mimo_filter_set_get_matrix(set, 48000, nullptr); }

    Channels run(Channels audio, zdsp_mimo_mode mode) {
        const int total = static_cast<int>(audio[0].size());
        // Lengths go 1, 7, 49, 343, 598, 580 and on, some above the 512 given at init. Since 601
        // is prime, the remainder never becomes 0, which would stall the loop.
        for (int start = 0, length = 1; start < total; start += length, length = length * 7 % 601)
            zdsp_mimo_convolver_process(convolver, pointers(audio, start).data(),
                                        std::min(length, total - start), 2, nullptr, 0, mode);
        return audio;
    }

    std::vector<std::int8_t> memory =
        std::vector<std::int8_t>(zdsp_mimo_filter_set_get_memory_size(2, 4, 8192) +
                                 zdsp_mimo_convolver_get_memory_size(512, 2, 2, 32));
    zdsp_mimo_filter_set* set = nullptr;
    zdsp_mimo_convolver* convolver = nullptr;
    const Channels units{{1}, {0}, {0}, {1}};
};

TEST_F(Mimo, EqualsDirectConvolutionAfterEachReload) {
    const Channels input{noise(9216, 1, 5), noise(9216, 1, 6)};
    for (const size_t taps : {300, 8192, 1}) {
        const Channels filters{noise(taps, 1, 1), noise(taps, 1, 2), noise(taps, 1, 3), noise(taps, 1, 4)};
        ASSERT_EQ(decode(mimoPreset(units, 0, 44100) + mimoPreset(filters)), ZDSP_OK);
        ASSERT_TRUE(zdsp::start_mimo_filter(convolver, set, 48000));
        const Channels output = run(input, ZDSP_MIMO_REPLACE);
        for (int o = 0; o < 2; ++o) {
            // Filters are ordered by input, then output: output 1 is input 0 through filter 1 plus
            // input 1 through filter 3.
            std::vector<double> expected = convolve(input[0], filters[o], 256);
            std::ranges::transform(expected, convolve(input[1], filters[2 + o], 256), expected.begin(),
                                   std::plus());
            EXPECT_LT(maxError(output[o], expected), 1e-5 * peak(output[o])) << taps;
        }
    }
}

TEST_F(Mimo, FeedsWithoutOutputAndAddsToIt) {
    decode(mimoPreset(units));
    zdsp::start_mimo_filter(convolver, set, 48000);
    const Channels ones(2, Signal(256, 1));
    EXPECT_EQ(run(ones, ZDSP_MIMO_FEED), ones);
    // The 2 is the 1 already in the buffer plus a 1 from the unit filter, whose delay is covered
    // by the ones fed before.
    EXPECT_LT(maxError(run(ones, ZDSP_MIMO_ADD)[1], Signal(256, 2)), 1e-5);
}

TEST_F(Mimo, GivesNoMatrixForAnInconsistentEntry) {
    // A check of the product alone would not do: -2 times -2 is 4, the number of filters given,
    // and 65536 times 65536 is 2^32, which is 0 in 32 bits and matches the empty list.
    for (const std::string& preset :
         {mimoPreset(units, 0, 44100), mimoPreset({{1, 2}, {1}, {1, 2}, {1, 2}}), mimoPreset(Channels(4)),
          mimoPreset({{1}, {1}, {1}}), mimoPreset(units, 0, 48000, -2, -2),
          mimoPreset({}, 0, 48000, 65536, 65536), mimoPreset(units, 0, 48000, 5, 1)}) {
        ASSERT_EQ(decode(preset), ZDSP_OK);
        EXPECT_EQ(matrix(), nullptr);
    }
}

TEST_F(Mimo, RefusedPresetChangesNothing) {
    ASSERT_EQ(decode(nested(1, std::string(100, 'n')) + mimoPreset(units)), ZDSP_OK);
    const std::string other = nested(1, "other") + diagonalPreset(9);
    // Three entries, five filters and 8193 taps each pass a limit given at init (2, 4 and 8192).
    // Where a valid part comes first, storing while reading would leave its name or its 9 behind.
    for (const std::string& bad :
         {other + "\x80", other + other + other, mimoPreset(Channels(5, Signal(1, 9))),
          other + mimoPreset({Signal(8193)}), mimoPreset({{1}, {1}, {1}, {1, NAN}}),
          mimoPreset({{1}, {INFINITY}, {1}, {1}}), mimoPreset({{1}, {1}, {3e38f}, {1}})})
        EXPECT_EQ(decode(bad), ZDSP_ERR_CODEC);
    EXPECT_EQ(set->name, std::string(63, 'n'));
    EXPECT_EQ(matrix()[0][0][0], 1.0f);
}

} // namespace
