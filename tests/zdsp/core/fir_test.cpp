/*
 * Compares a FIR, built from plain taps and recursive sections, with a direct calculation, and
 * checks its tap part and the downmix on small known signals. direct() is the reference: it
 * convolves the taps and adds the response of each section, delayed to begin where the taps end.
 * Audio is processed in place in uneven blocks, so history has to carry over from call to call.
 */
#include "zdsp/core/fir.h"

#include "tests/support/Reference.h"
#include "zdsp/core/downmix.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelvo::test;

namespace {

std::vector<double> direct(const Signal& input, const Signal& reversed_taps, const Signal& sections) {
    auto output = convolve(input, Signal(reversed_taps.rbegin(), reversed_taps.rend()));
    for (size_t k = 0; k < sections.size(); k += zdsp::k_fir_section_coefficients) {
        // Stored feedback coefficients have the opposite sign to those of the reference filter,
        // and the third coefficient, b2, is 0.
        const ReferenceBiquad section{sections[k], sections[k + 1], 0, -sections[k + 2], -sections[k + 3]};
        const auto tail_part = filter(delayed(input, reversed_taps.size()), {section});
        std::ranges::transform(output, tail_part, output.begin(), std::plus());
    }
    return output;
}

TEST(Fir, MatchesDirectComputationOverUnevenBlocksInPlace) {
    constexpr int max_block = 256;
    const std::pair<int, int> shapes[] = {{1, 0}, {257, 0}, {0, 3}, {5, 1}, {64, 4}, {33, 7}, {100, 18}};
    for (const auto& [num_taps, num_sections] : shapes) {
        const Signal taps = noise(num_taps, 1, 2);
        const Signal sections = noise(size_t{4} * num_sections, 0.49, 3);
        // Filled with ones, as are the states, so the comparison fails unless init clears them.
        Signal history(num_taps + max_block, 1);
        Signal states(size_t{2} * num_sections, 1);
        zdsp_fir fir;
        zdsp_fir_init(&fir, num_taps, num_sections, taps.data(), sections.data(), history.data(),
                      states.data(), max_block);

        Signal audio = noise(600);
        // Computed before the loop, which overwrites audio.
        const auto expected = direct(audio, taps, sections);
        float* block = audio.data();
        for (const int length : {5, 256, 0, 1, 55, 100, 183}) {
            zdsp_fir_process(&fir, block, block, length);
            block += length;
        }
        EXPECT_LT(maxError(audio, expected), 1e-5 * peak(audio))
            << num_taps << " taps, " << num_sections << " sections";
    }
}

TEST(Fir, TapsWorkOnTheirOwn) {
    const Signal taps{1, 2, 3};
    Signal history(5);
    zdsp_fir_taps part;
    zdsp_fir_taps_init(&part, 3, taps.data(), history.data(), 2);
    Signal audio = impulse(4);
    EXPECT_EQ(zdsp_fir_taps_process(&part, &audio[0], &audio[0], 2), 3);
    zdsp_fir_taps_process(&part, &audio[2], &audio[2], 2);
    // Taps are stored last first, so an impulse brings out 3, 2, 1. The third sample falls in the
    // second block and has to come from the history.
    EXPECT_EQ(audio, (Signal{3, 2, 1, 0}));
}

TEST(Downmix, AveragesIntoTheFirstChannel) {
    for (const auto& [num_channels, mean] : {std::pair{1, 1.0f}, {2, 2.0f}, {4, 4.0f}}) {
        Channels audio{Signal(5, 1), Signal(5, 3), Signal(5, 5), Signal(5, 7)};
        zdsp_downmix(pointers(audio).data(), audio[0].data(), 5, num_channels);
        EXPECT_EQ(audio[0], Signal(5, mean));
    }
}

} // namespace
