/*
 * Tests biquad design, the cascade that runs the sections, and the bank that manages filter slots
 * on top of both. Designs are turned into ReferenceBiquad sections and compared with closed-form
 * magnitudes; the cascades are compared with a plain recurrence or a double-precision reference
 * filter. Bank tests go through bank_under_test, which initialises the bank, fills its slots and
 * prepares it before audio runs. The bank keeps its filter state from one process call to the
 * next, and several tests depend on that.
 */
#include "zdsp/core/iir_bank.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/core/placement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace zelvo::test;

namespace {

constexpr int k_rate = 48000;
// make_filter casts these values straight to the library's type, so their order must match its
// numbering; no_type is the first number past the known types.
enum filter_type { lowpass, highpass, bell, lowshelf, highshelf, butter_high, butter_low, gain, no_type };

zdsp_iir_filter_parameters make_filter(filter_type type, float hz, float gain_db, float q, int order = 2) {
    return {static_cast<zdsp_iir_filter_parameters_dtype>(type), hz, gain_db, q, order, true};
}

std::vector<ReferenceBiquad> design(const zdsp_iir_filter_parameters& filter) {
    float values[zdsp::k_max_filter_sections][zdsp::k_biquad_coefficients];
    std::vector<ReferenceBiquad> sections(zdsp_biquad_design(&filter, k_rate, &values[0][0]));
    for (size_t k = 0; k < sections.size(); ++k)
        sections[k] = {values[k][0], values[k][1], values[k][2], -values[k][3], -values[k][4]};
    return sections;
}

double magnitude_db(const std::vector<ReferenceBiquad>& sections, double hz) {
    double sum = 0;
    for (const auto& section : sections)
        sum += toDb(std::abs(section.responseAt(hz, k_rate)));
    return sum;
}

// A positive order describes a low-pass and a negative one a high-pass, as it inverts the ratio.
// The tangents account for the frequency warping of the bilinear transform. At the corner the
// ratio is 1 and both give -3.01 dB.
double butterworth_db(double corner_hz, int signed_order, double hz) {
    const double ratio =
        std::tan(std::numbers::pi * hz / k_rate) / std::tan(std::numbers::pi * corner_hz / k_rate);
    return -10 * std::log10(1 + std::pow(ratio, 2 * signed_order));
}

TEST(BiquadDesign, MatchesClosedForms) {
    // The tolerances are in dB and widen at low corners, where the poles crowd towards z = 1 and
    // rounding the coefficients to float moves the response more.
    const std::pair<float, double> corners[] = {
        {20, 0.6}, {50, 0.2}, {200, 0.02}, {1000, 0.02}, {15000, 0.02}};
    for (const auto& [corner, tolerance] : corners) {
        const auto low = ReferenceBiquad::lowPass(corner, 0.9, k_rate);
        for (double hz = 10; hz < 23000; hz *= 1.2) {
            const std::pair<zdsp_iir_filter_parameters, double> cases[] = {
                {make_filter(lowpass, corner, 3, 0.9f, 5), 3 + magnitude_db({low, low}, hz)},
                {make_filter(highpass, corner, -3, 0.6f),
                 -3 + magnitude_db({ReferenceBiquad::highPass(corner, 0.6, k_rate)}, hz)},
                {make_filter(bell, corner, 9, 2),
                 magnitude_db({ReferenceBiquad::peaking(corner, 2, 9, k_rate)}, hz)},
                {make_filter(lowshelf, corner, 6, 0.7f),
                 magnitude_db({ReferenceBiquad::lowShelf(corner, 0.7, 6, k_rate)}, hz)},
                {make_filter(highshelf, corner, -8, 0.7f),
                 magnitude_db({ReferenceBiquad::highShelf(corner, 0.7, -8, k_rate)}, hz)},
                {make_filter(butter_low, corner, 12, 0, 3), butterworth_db(corner, 2, hz)},
                {make_filter(butter_low, corner, 0, 0, 4), butterworth_db(corner, 4, hz)},
                {make_filter(butter_high, corner, 0, 0, 8), butterworth_db(corner, -8, hz)},
                {make_filter(gain, 0, -7, 0), -7},
            };
            for (const auto& [filter, expected] : cases) {
                // Deep in the stopband tiny rounding errors become large in decibels, so only
                // levels above -40 dB are compared.
                if (expected > -40) {
                    ASSERT_NEAR(magnitude_db(design(filter), hz), expected, tolerance)
                        << "type " << filter.type << ", corner " << corner << ", at " << hz;
                }
            }
        }
    }
}

TEST(BiquadDesign, GivesNoSectionForUnusableSettings) {
    // Order 1 halves to no section, and negative orders give none either. The other cases have a
    // zero or non-finite corner, quality or gain, an unknown type, or all fields zero.
    for (const auto& filter : {make_filter(lowpass, 100, 0, 1, 1), make_filter(highpass, 100, 0, 1, -6),
                               make_filter(butter_low, 100, 0, 1, -6), make_filter(bell, 100, 3, 0),
                               make_filter(lowshelf, 0, 3, 1), make_filter(butter_high, NAN, 0, 1),
                               make_filter(lowpass, 100, 0, INFINITY), make_filter(gain, 0, NAN, 0),
                               make_filter(no_type, 100, 0, 1), zdsp_iir_filter_parameters{}})
        EXPECT_TRUE(design(filter).empty()) << "type " << filter.type;
}

// Each of these would put an infinite or NaN coefficient into the cascade.
TEST(BiquadDesign, LeavesPlainWiresForSectionsThatFloatCannotHold) {
    for (const auto& filter : {make_filter(gain, 0, 800, 0), make_filter(lowpass, 1000, 800, 1, 4),
                               make_filter(bell, 1000, -2000, 1), make_filter(lowshelf, 1000, 2000, 1),
                               make_filter(bell, 1000, 40, 1e-39f)}) {
        float values[zdsp::k_max_filter_sections][zdsp::k_biquad_coefficients];
        // Filling with NaN exposes any coefficient the design leaves unwritten, since NaN never
        // equals the expected 1 or 0.
        std::fill_n(&values[0][0], std::size(values) * zdsp::k_biquad_coefficients, NAN);
        const std::int32_t num_sections = zdsp_biquad_design(&filter, k_rate, &values[0][0]);
        EXPECT_EQ(num_sections, 0) << "type " << filter.type;
        // The design reports no sections but must still write each one it would have used as a
        // pass-through: two for order 4, one for order 2.
        const int written = std::max(filter.order / 2, 1);
        for (int k = 0; k < written; ++k)
            EXPECT_THAT(values[k], testing::ElementsAre(1, 0, 0, 0, 0)) << "type " << filter.type;
    }
    // Just inside: a gain of 120 dB is 10^6, below the bound of 2^20.
    EXPECT_EQ(design(make_filter(gain, 0, 120, 0)).size(), 1u);
}

TEST(BiquadDesign, StaysStableAboveHalfTheRate) {
    for (const auto type : {lowpass, highpass, bell, lowshelf, highshelf, butter_high, butter_low}) {
        const auto sections = design(make_filter(type, 30000, 6, 1, 8));
        ASSERT_FALSE(sections.empty());
        for (const auto& section : sections) {
            // These two conditions together keep both poles inside the unit circle; the corner of
            // 30 kHz lies above half the rate, 24 kHz.
            EXPECT_LT(section.a2, 1) << type;
            EXPECT_LT(std::abs(section.a1), 1 + section.a2) << type;
        }
    }
}

Signal plain_cascade(Signal samples, const Signal& coefficients) {
    for (size_t k = 0; k < coefficients.size(); k += zdsp::k_biquad_coefficients) {
        const float* section = &coefficients[k];
        float s1 = 0;
        float s2 = 0;
        for (float& sample : samples) {
            // The input has to be saved, since the sample is overwritten with the output and both
            // are needed for the state. s1 must be updated before s2 because it takes the old s2.
            const float x = sample;
            sample = section[0] * x + s1;
            s1 = section[1] * x + section[3] * sample + s2;
            s2 = section[2] * x + section[4] * sample;
        }
    }
    return samples;
}

TEST(BiquadCascade, EqualsThePlainRecurrenceForEveryShapeOfPipeline) {
    constexpr int num_channels = 3;
    for (int num_sections = 0; num_sections <= 23; ++num_sections) {
        Channels coefficients, expected, audio;
        // Each section keeps two state values per channel, next to its five coefficients.
        Channels states(num_channels, Signal(size_t{2} * num_sections));
        for (int c = 0; c < num_channels; ++c) {
            coefficients.push_back(noise(size_t{5} * num_sections, 0.45, 10 + c));
            for (size_t k = 0; k < coefficients[c].size(); k += 5)
                coefficients[c][k] += 1;
            audio.push_back(noise(100, 1, 1 + c));
            expected.push_back(plain_cascade(audio[c], coefficients[c]));
        }
        int start = 0;
        // The lengths add up to the 100 samples. Cutting the audio unevenly, with an empty block
        // in between, shows whether the state carries over from call to call.
        for (const int length : {1, 2, 0, 7, 19, 71}) {
            std::vector<zdsp::biquad_channel> channels(num_channels);
            // Input and output are the same pointer, so the cascade is also tested in place.
            for (int c = 0; c < num_channels; ++c)
                channels[c] = {coefficients[c].data(), states[c].data(), &audio[c][start], &audio[c][start]};
            zdsp::run_biquads(channels, num_sections, length);
            start += length;
        }
        // The floats are compared exactly, so the cascade must round as the plain recurrence does,
        // whatever way it groups sections, channels or samples.
        ASSERT_EQ(audio, expected) << num_sections << " sections";
    }
}

TEST(BiquadCascade, StaysCloseToDoublePrecision) {
    const Signal input = noise(24000);
    for (const auto& [hz, tolerance] : {std::pair{1000.0f, 2e-5}, {50.0f, 1e-3}}) {
        const auto settings = make_filter(butter_high, hz, 0, 0, 4);
        float coefficients[10];
        // The state starts at 1, while the reference starts at rest, so the initialisation has to
        // clear it. Order 4 makes two sections: ten coefficients and four state values.
        float state[4] = {1, 1, 1, 1};
        zdsp_biquad_cascade cascade;
        zdsp_biquad_cascade_init(&cascade, zdsp_biquad_design(&settings, k_rate, coefficients), coefficients,
                                 state);
        Signal output(input.size());
        zdsp_biquad_cascade_process(&cascade, input.data(), output.data(), static_cast<int>(input.size()));
        EXPECT_LT(maxError(output, filter(input, design(settings))), tolerance) << hz;
    }
}

// Owns the memory of one bank and brings it up in the needed order: initialise, fill the slots,
// then prepare for two channels. The checks in its constructor use EXPECT, as ASSERT returns from
// the function and cannot be used in a constructor.
struct bank_under_test {
    explicit bank_under_test(const std::vector<zdsp_iir_filter_parameters>& filters)
        : memory(zdsp_iir_bank_get_memory_size(static_cast<int>(filters.size()))) {
        zdsp_iir_bank_init(&bank, static_cast<int>(filters.size()), memory.running());
        // Slots are counted by the bank, so max_filters must not exceed the number of filters
        // passed in.
        for (int slot = 0; slot < bank->max_filters; ++slot)
            zdsp_iir_bank_set_filter(bank, &filters[slot], slot);
        EXPECT_EQ(zdsp_iir_bank_prepare(bank, 2, k_rate), 0);
    }

    // The audio is taken by value and filtered in place, so the caller's signal stays intact.
    // Though const, the call advances the filter state behind the bank pointer.
    Channels process(Channels audio) const {
        zdsp_iir_bank_process_inplace(bank, pointers(audio).data(), static_cast<int>(audio[0].size()));
        return audio;
    }

    // Storing a parameter is followed by a design, which turns the stored settings into
    // coefficients for the next block.
    void set(std::uint32_t slot, std::uint32_t field, float value) const {
        zdsp_iir_bank_set_float_param(bank, zdsp_param_address_make(field, &slot, 1), value);
        zdsp_iir_bank_design(bank);
    }

    // The bank lives inside this memory, so the pointer below is valid only as long as this member
    // is.
    Placement memory;
    zdsp_iir_bank* bank = nullptr;
};

const Channels k_noise{noise(500, 1, 1), noise(500, 1, 2)};
const Channels k_silence(2, Signal(16));

TEST(IirBank, RunsItsEnabledSlotsOnBothChannels) {
    // The empty middle slot is disabled and must add nothing, so the reference has just two
    // sections.
    const bank_under_test bank({make_filter(bell, 2000, 6, 1), {}, make_filter(highpass, 900, 0, 0.7f)});
    const auto output = bank.process(k_noise);
    for (int c = 0; c < 2; ++c)
        EXPECT_LT(maxError(output[c], filter(k_noise[c], {ReferenceBiquad::peaking(2000, 1, 6, k_rate),
                                                          ReferenceBiquad::highPass(900, 0.7, k_rate)})),
                  5e-5);
    EXPECT_EQ(zdsp_iir_bank_prepare(bank.bank, 3, k_rate), 1);
    EXPECT_EQ(zdsp_iir_bank_prepare(bank.bank, -1, k_rate), 1);
    EXPECT_EQ(zdsp_iir_bank_prepare(bank.bank, 2, 0), 1);
}

TEST(IirBank, RingsOnWhenRetunedButNotWhenASectionIsAdded) {
    const bank_under_test bank({{}, make_filter(bell, 200, 6, 4)});
    bank.process(k_noise);
    bank.set(1, zdsp_iir_filter_parameters_fchz_tag, 250);
    // The bank has slots 0 and 1 only, so this write must be ignored.
    bank.set(2, zdsp_iir_filter_parameters_enabled_tag, 1);
    // Silence goes in, so any output comes from the state left by the noise, which retuning must
    // keep.
    EXPECT_NE(bank.process(k_silence), k_silence);
    zdsp_iir_filter_parameters retuned{};
    zdsp_iir_bank_get_filter(bank.bank, &retuned, 1);
    EXPECT_EQ(retuned.fchz, 250);

    // 7.9 must be cut to 7, the gain type. Rounded to 8 it would be no known type, no section
    // would be added, and the bell would ring on.
    bank.set(0, zdsp_iir_filter_parameters_type_tag, 7.9f);
    bank.set(0, zdsp_iir_filter_parameters_enabled_tag, 1);
    // Enabling slot 0 changes the number of sections, so old state would belong to the wrong ones;
    // exact silence shows that it was cleared.
    EXPECT_EQ(bank.process(k_silence), k_silence);
}

TEST(IirBank, DesignsOnlyWhatFits) {
    const bank_under_test bank({make_filter(butter_low, 3000, 0, 0, 1000000), make_filter(gain, 0, 6, 0)});
    const bank_under_test fitting({make_filter(butter_low, 3000, 0, 0, 16), {}});
    // An order of 1000000 is held to 8 sections, the same as order 16. They leave no room for the
    // gain slot, so the output must equal that of the bank whose second slot is disabled.
    EXPECT_EQ(bank.bank->cascades[0].num_sections, 8);
    EXPECT_EQ(bank.process(k_noise), fitting.process(k_noise));
}

TEST(IirBank, CopiesAndInvertsEverySectionForBothChannels) {
    const bank_under_test source({make_filter(bell, 2000, 6, 1), make_filter(lowshelf, 3000, -6, 1)});
    // This bank is built for one filter but has to take over both sections of the source.
    const bank_under_test copy({zdsp_iir_filter_parameters{}});
    const auto filtered = source.process(k_noise);
    zdsp_iir_bank_copy(copy.bank, source.bank);
    // The source has already run on the noise. Exact equality therefore needs the copy to start
    // from a cleared state instead of the source's present one.
    EXPECT_EQ(copy.process(k_noise), filtered);
    zdsp_iir_bank_copy_inverse(copy.bank, source.bank);
    // The inverse cascade must undo the filtering from the first sample on, so the state left by
    // the previous call has to be gone here too.
    const auto restored = copy.process(filtered);
    EXPECT_LT(maxError(restored[0], k_noise[0]), 2e-5);
    EXPECT_LT(maxError(restored[1], k_noise[1]), 2e-5);
}

} // namespace
