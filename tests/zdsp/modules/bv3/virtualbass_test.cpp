/*
 * Checks the virtual bass section, from its filter taps up to the whole signal path. The section
 * averages its inputs, takes out the bass, and can send two neighbouring bands through a harmonic
 * generator each. The section struct initialises and prepares the device and then reads its
 * default settings, so a test changes just the fields it needs. The changed settings reach the
 * device when run is called.
 */
#include "zdsp/modules/bv3/virtualbass.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/core/placement.h"
#include "zdsp/modules/bv3/band_fir.h"
#include "zdsp/modules/bv3/bass_filters.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

struct section {
    explicit section(int rate = 48000) {
        zdsp_virtualbass_init(&bass, memory.running());
        zdsp_virtualbass_prepare(bass, 2, rate, 256);
        zdsp_virtualbass_get_parameters(bass, &settings);
    }

    // The input length must be a multiple of 256, as the loop hands over whole blocks only.
    Channels run(Channels input) {
        zdsp_virtualbass_set_parameters(bass, &settings);
        // Filled with ones, so that a device that leaves its output unwritten cannot pass for one
        // that writes silence.
        Channels output(2, Signal(input[0].size(), 1.0f));
        for (size_t start = 0; start < input[0].size(); start += 256)
            zdsp_virtualbass_process(bass, pointers(input, start).data(), pointers(output, start).data(),
                                     256);
        return output;
    }

    Placement memory{zdsp_virtualbass_get_memory_size()};
    zdsp_virtualbass* bass = nullptr;
    zdsp_virtualbass_parameters settings{};
};

TEST(VirtualBass, BandFiltersMatchScipy) {
    // scipy.signal.firwin(257, ..., window=("kaiser", 1.51), scale=False) at these taps.
    const size_t taps[] = {0, 37, 90, 128, 200};
    // Index 128 is the centre tap and, without scaling, equals twice the bandwidth over the
    // filter's rate. For 48000 Hz the filter runs at 12000, so 0.015 means a band 90 Hz wide.
    const struct {
        zdsp::bv3::bass_band_taps designed;
        std::array<double, 5> expected;
    } cases[] = {
        {zdsp::bv3::low_bass_taps(44100),
         {0.0004178842738, -0.002747305143, 0.007477869635, 0.01632653061, -0.001998241592}},
        {zdsp::bv3::upper_bass_taps(44100),
         {-0.001034314614, 0.004556685515, -0.005737634423, 0.008163265306, -0.0005842504578}},
        {zdsp::bv3::low_bass_taps(48000),
         {-0.0003733218023, -0.002506426714, 0.007852953198, 0.015, -0.0009486087116}},
        {zdsp::bv3::upper_bass_taps(32000),
         {0.0009259334226, 0.002915286952, -0.00431287494, 0.0075, -0.002597953171}},
    };
    for (const auto& [designed, expected] : cases)
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(designed[taps[i]], expected[i], 1e-7);
}

TEST(VirtualBass, BandFirTakesItsTapsInNaturalOrder) {
    Placement memory(zdsp_band_fir_get_memory_size());
    zdsp_band_fir* fir = nullptr;
    // The taps rise on purpose: a symmetric set would give the same response in either order.
    const float taps[] = {1, 2, 3};
    zdsp_band_fir_init(&fir, taps, 3, 1, memory.running());
    Signal response(4);
    zdsp_band_fir_process(fir, impulse(4).data(), response.data(), 4);
    EXPECT_EQ(response, (Signal{1, 2, 3, 0}));
}

TEST(VirtualBass, PassesTheBassOfTheMeanOfItsInputs) {
    for (const int rate : {44100, 48000}) {
        section subject(rate);
        // The tones sit in different channels. The mean halves each of them, which is why the gain
        // below is measured against 0.5, and the 10 dB added there undo bass_gain.
        const Channels input{sine(16384, 60, rate), sine(16384, 1000, rate)};
        EXPECT_EQ(subject.run(input), Channels(2, Signal(16384)));
        EXPECT_EQ(zdsp_virtualbass_get_latency(subject.bass), 0);

        subject.settings.enabled = true;
        subject.settings.bass_gain = -10;
        const Channels output = subject.run(input);
        const auto gain_db = [&](double hz) {
            return toDb(amplitudeAt(tail(output[0], 12000), hz, rate) / 0.5) + 10;
        };
        if (rate == 48000) {
            EXPECT_NEAR(gain_db(60), 1.3, 0.1);
        }
        EXPECT_LT(gain_db(1000), -70);
        EXPECT_EQ(output[0], output[1]);
    }
}

TEST(VirtualBass, EachDeviceWorksOnItsOwnBand) {
    const Signal tone = sine(32768, 50, 48000, 0.5);
    const auto octave_db = [&](bool low_device, bool harmonics) {
        section subject;
        subject.settings.enabled = true;
        subject.settings.harmonics_enable = harmonics;
        auto& device = low_device ? subject.settings.nld_1 : subject.settings.nld_2;
        device.harmonics_enable = true;
        device.range = 2;
        // The input has nothing at 100 Hz, so whatever is measured there was made by the
        // generator.
        return toDb(amplitudeAt(tail(subject.run({tone, tone})[0], 9600), 100, 48000));
    };
    // Squaring gives half the amplitude that a band lets through, and resampling adds 1.3 dB.
    const auto expected_db = [](const zdsp::bv3::bass_band_taps& taps) {
        return toDb(0.25 * std::abs(responseAt(taps, 50, 12000))) + 1.3;
    };
    EXPECT_NEAR(octave_db(true, true), expected_db(zdsp::bv3::low_bass_taps(48000)), 0.5);
    EXPECT_NEAR(octave_db(false, true), expected_db(zdsp::bv3::upper_bass_taps(48000)), 0.5);
    // The switch of the section overrules that of the device, which is still on here.
    EXPECT_LT(octave_db(true, false), -80);
}

TEST(VirtualBass, LatencyIncludesTheLookaheadWhileTheHarmonicsRun) {
    // With harmonics the lookahead of 3 ms comes on top of 582 samples. It is counted at a quarter
    // of the rate: 36 * 4 = 144 for 48000 Hz, and 33 * 4 = 132 for 44100 Hz.
    for (const auto& [rate, latency] : {std::pair{44100, 714}, {48000, 726}}) {
        const section subject(rate);
        const auto set = [&](zdsp_param_address field, float value) {
            zdsp_virtualbass_set_float_param(subject.bass, field, value);
        };
        set(zdsp_virtualbass_parameters_enabled_tag, 1);
        EXPECT_EQ(zdsp_virtualbass_get_latency(subject.bass), 582);

        zdsp_virtualbass_parameters settings = subject.settings;
        // The copied settings date from before the switch above, so enabled has to be set again or
        // the whole record would turn the section off.
        settings.enabled = settings.nld_1.harmonics_enable = true;
        zdsp_virtualbass_set_parameters(subject.bass, &settings);
        EXPECT_EQ(zdsp_virtualbass_get_latency(subject.bass), latency);
        set(zdsp_virtualbass_parameters_harmonics_enable_tag, 0);
        EXPECT_EQ(zdsp_virtualbass_get_latency(subject.bass), 582);
    }
}

} // namespace
