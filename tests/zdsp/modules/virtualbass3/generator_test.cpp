/*
 * Checks the parts that make the virtual bass, each alone and at a low rate of 3000 Hz: the band
 * that generates harmonics, the tracker that finds the period of its input, and the crossover that
 * splits the bass into bands. Sines and impulses go in, and levels, periods and frequency
 * responses are compared with reference values.
 */
#include "zdsp/modules/virtualbass3/band.h"
#include "zdsp/modules/virtualbass3/crossover.h"
#include "zdsp/modules/virtualbass3/period_tracker.h"

#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <numbers>

namespace zdsp::virtualbass3 {
namespace {

using namespace zelvo::test;

constexpr int k_rate = 3000;

Signal generate(std::int32_t index, const Signal& input) {
    std::vector<std::int8_t> memory(zdsp_virtualbass3_band_get_memory_size());
    std::int8_t* running = memory.data();
    const zdsp_virtualbass3_band_settings settings{index, 1.5f, 88, 60, 17};
    zdsp_virtualbass3_band* band = nullptr;
    EXPECT_EQ(zdsp_virtualbass3_band_init(&band, &running, &settings), ZDSP_OK);
    EXPECT_EQ(zdsp_virtualbass3_band_set_rate(band, k_rate, k_max_low_frames), ZDSP_OK);

    Signal output(input.size());
    // The band takes no length and works on whole blocks, so the input must be a multiple of
    // `k_max_low_frames` long or the last call would run past both signals.
    for (size_t i = 0; i < input.size(); i += k_max_low_frames)
        zdsp_virtualbass3_band_process(band, &output[i], &input[i]);
    return output;
}

TEST(Virtualbass3Band, MakesTheSameHarmonicsAtAnyLevel) {
    // The levels come from a separate model in double precision.
    const struct {
        std::int32_t index;
        double frequency_hz;
        double levels_db[3];
    } cases[] = {{1, 47, {-6.0, -17.5, -39.2}}, {0, 31, {-29.7, -7.8, -22.1}}};

    for (const auto& [index, frequency_hz, levels_db] : cases) {
        // The two amplitudes are 40 dB apart, yet the levels relative to the input must agree. For
        // 47 Hz at 0.5, the harmonic at 94 Hz is expected 6 dB lower, at about 0.25.
        for (const double amplitude : {0.5, 0.005}) {
            const Signal output = generate(index, sine(4 * k_rate, frequency_hz, k_rate, amplitude));
            for (int order = 2; order <= 4; ++order) {
                // Measures the last of four seconds, after the onset. One second holds a whole
                // number of cycles of every harmonic, so they do not leak into each other.
                const double level = amplitudeAt(tail(output, k_rate), order * frequency_hz, k_rate);
                EXPECT_NEAR(toDb(level / amplitude), levels_db[order - 2], 0.5)
                    << "band " << index << ", amplitude " << amplitude << ", harmonic " << order;
            }
        }
    }
}

TEST(Virtualbass3Band, KeepsSilenceSilent) {
    EXPECT_EQ(peak(generate(0, Signal(k_rate * 4))), 0.0);
}

TEST(Virtualbass3Tracker, FindsThePeriodOfASine) {
    for (const double frequency_hz : {25.0, 50.0, 75.0}) {
        const Signal input = sine(1600, frequency_hz, k_rate, 0.3);
        period_tracker tracker;
        Signal periods;
        for (size_t i = 0; i < input.size(); i += k_max_low_frames) {
            detector_timing timing;
            tracker.process(&input[i], timing, k_max_low_frames, k_rate);
            periods.insert(periods.end(), timing.period.begin(), timing.period.end());
        }
        // Periods are in samples: 50 Hz at 3000 Hz gives 60, and 60 * 50 / 3000 is 1. The largest
        // of the last 400 values counts, so the start is left out.
        EXPECT_NEAR(peak(tail(periods, 400)) * frequency_hz / k_rate, 1.0, 0.02) << frequency_hz;
    }
}

TEST(Virtualbass3Crossover, BandsLieInOrderAndSumToTheBassLowpass) {
    for (const std::int32_t num_bands : {1, 2, 3}) {
        std::vector<std::int8_t> memory(zdsp_virtualbass3_crossover_get_memory_size());
        std::int8_t* running = memory.data();
        const zdsp_virtualbass3_crossover_settings settings{num_bands, 60};
        zdsp_virtualbass3_crossover* crossover = nullptr;
        ASSERT_EQ(zdsp_virtualbass3_crossover_init(&crossover, &running, &settings), ZDSP_OK);
        ASSERT_EQ(zdsp_virtualbass3_crossover_set_rate(crossover, k_rate), ZDSP_OK);
        Channels bands(3, Signal(k_rate));
        // All three outputs are passed whatever the number of bands; the sum below takes in the
        // unused ones too, so they must add nothing.
        zdsp_virtualbass3_crossover_process(crossover, bands[0].data(), bands[1].data(), bands[2].data(),
                                            impulse(k_rate).data(), k_rate);

        const auto band = [&](int index, double hz) { return responseAt(bands[index], hz, k_rate); };
        // The sum should equal this filter applied twice, hence the squared magnitude from
        // `std::norm`. At 60 Hz one pass gives 0.707 and two give 0.5, about -6 dB.
        const auto half = ReferenceBiquad::lowPass(60, 1 / std::numbers::sqrt2, k_rate);
        for (const double hz : {5.0, 22.74, 30.0, 36.93, 60.0})
            EXPECT_NEAR(toDb(std::abs(band(0, hz) + band(1, hz) + band(2, hz))),
                        toDb(std::norm(half.responseAt(hz, k_rate))), 0.05);
        if (num_bands > 1) {
            // The edges are spaced by an equal ratio of about 1.62: 60, 36.93, 22.74. At a split
            // both neighbours are equally loud.
            const double lowest_split_hz = num_bands == 2 ? 36.93 : 22.74;
            EXPECT_NEAR(std::abs(band(0, lowest_split_hz) / band(1, lowest_split_hz)), 1.0, 0.005);
            EXPECT_GT(std::abs(band(0, 5)), 0.99);
        }
    }
}

} // namespace
} // namespace zdsp::virtualbass3
