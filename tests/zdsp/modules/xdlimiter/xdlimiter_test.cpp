/*
 * Tests the complete limiter through its public operations: delay, excursion and output limits,
 * linking, probes, and the handling of states it has to merge or refuse. A wrapper enables and
 * prepares the module and converts states to and from their encoded form. Audio results are judged
 * from outside, by sending the output through an independent copy of the built-in excursion model.
 */
#include "zdsp/modules/xdlimiter/xdlimiter.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/modules/test_module.h"
#include "zdsp/core/blob.h"

#include <gtest/gtest.h>
#include <zdsp_xdlimiter.nanopb.h>

#include <cmath>
#include <map>

namespace zdsp::xdlimiter {
namespace {

using namespace zelvo::test;

constexpr int k_block = 256;
constexpr int k_rate = 48000;
// Just over a second, in whole blocks.
constexpr size_t k_second = 188 * size_t{k_block};

/// An enabled module.
class limiter : public test::test_module {
public:
    // Enabled and prepared on construction, so tests can run audio at once; settings made
    // afterwards act on a prepared module.
    explicit limiter(int rate = k_rate) : test_module(zdsp_xdlimiter_get_memory_size(), zdsp_xdlimiter_init) {
        enable(1);
        EXPECT_EQ(prepare(rate), ZDSP_OK);
    }

    void enable(std::int32_t value) { set_blob(k_enable_blob, test::word(value)); }

    zdsp_status set(const zdsp_xdlimiter_state& state) {
        std::uint8_t bytes[k_max_state_bytes];
        std::uint32_t length = 0;
        blob_writer(bytes, sizeof bytes, &length).encode(state, 0);
        return ops().set_param(get(), k_state_blob, bytes, length);
    }

    zdsp_status set_both(const zdsp_xdlimiter_channel_state& channel) { return set({2, {channel, channel}}); }

    // If the stored state cannot be decoded, a default one is returned, and the comparison in the
    // test then fails instead of the access.
    zdsp_xdlimiter_state state() {
        const std::string bytes = blob(k_state_blob);
        return decode<zdsp_xdlimiter_state>(make_blob_view(bytes.data(), bytes.size()))
            .value_or(zdsp_xdlimiter_state{});
    }
};

// Only the shelving part is marked as present, so the peak part of the model stays as the module
// had it.
zdsp_xdlimiter_channel_state with_shelving_filter(float max_excursion_db,
                                                  const zdsp_iir_filter_parameters& filter) {
    return {.has_excursion_model = true,
            .excursion_model = {.has_shelving_approximation = true, .shelving_approximation = filter},
            .max_excursion_db = max_excursion_db};
}

/// Of a signal without a high band, through the built-in model at half the rate.
Signal excursion_of(const Signal& output) {
    // Taking every other sample without a low-pass is right only while there is nothing above a
    // quarter of the full rate, which would otherwise fold into the low band.
    Signal low_band(output.size() / 2);
    for (size_t i = 0; i < low_band.size(); ++i)
        low_band[i] = output[2 * i];
    // These two filters have to match the module's default model, or the measured excursion says
    // nothing about its limit.
    const auto excursion = filter(low_band, {ReferenceBiquad::highShelf(1950, 0.8, -24, k_rate / 2.0),
                                             ReferenceBiquad::peaking(910, 2, 5, k_rate / 2.0)});
    return {excursion.begin(), excursion.end()};
}

TEST(Xdlimiter, IsAPureDelayForQuietAudio) {
    const Channels input{noise(k_second / 4, 0.03, 1), noise(k_second / 4, 0.03, 2)};
    // The latency is a fixed number of samples, not a time, so the same 1064 holds from 8 to 192
    // kHz.
    for (const int rate : {44100, 48000, 8000, 192000}) {
        limiter module(rate);
        EXPECT_EQ(module.latency(), 1064);
        const auto output = module.run(input);
        for (int c = 0; c < 2; ++c)
            EXPECT_LT(maxError(output[c], delayed(input[c], 1064)), 2e-5) << rate;
        module.enable(0);
        EXPECT_EQ(module.latency(), 0);
        // Disabled, the module has to hand the input through bit for bit.
        EXPECT_EQ(module.run(input), input);
    }
}

class XdlimiterExcursion : public testing::TestWithParam<float> {};

TEST_P(XdlimiterExcursion, SettlesAtTheMaximumAndNeverGoesFarBeyond) {
    const float maximum_db = GetParam();
    // Each pair gives the left and right tone; 910 Hz sits on the peak of the model.
    for (const auto& hz : {std::array{60, 300}, {100, 910}}) {
        limiter module;
        ASSERT_EQ(module.set_both({.max_excursion_db = maximum_db}), ZDSP_OK);
        const auto output =
            module.run({sine(4 * k_second, hz[0], k_rate, 0.9), sine(4 * k_second, hz[1], k_rate, 0.9)});
        for (int c = 0; c < 2; ++c) {
            const Signal excursion = excursion_of(output[c]);
            // The excursion is at half the rate, so its last 2400 samples are 100 ms, six cycles
            // of the lowest tone. The check after it covers the whole signal and so includes the
            // onset.
            EXPECT_NEAR(toDb(peak(tail(excursion, 2400))), maximum_db, 0.1) << hz[c];
            EXPECT_LT(toDb(peak(excursion)), maximum_db + 1) << hz[c];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maxima, XdlimiterExcursion, testing::Values(-20, -12, -6));

TEST(Xdlimiter, GivesTheHighBandAndALinkedChannelTheSameGain) {
    // The right tone lies at 18 kHz, far above what drives the excursion, and is quiet. A gain
    // change there beyond the output gain must therefore come from the left channel.
    Channels input{sine(2 * k_second, 100, k_rate, 0.8), sine(2 * k_second, 18000, k_rate, 0.05)};
    limiter unlinked;
    limiter linked;
    unlinked.set_both({.max_excursion_db = -5, .output_gain_db = -2});
    linked.set_both({.max_excursion_db = -5});
    // A switch set through a float: 0.6 must count as on, as the equal gains below show.
    EXPECT_EQ(linked.ops().set_float_param(linked.get(), k_param_stereo_link, 0.6f), ZDSP_OK);
    EXPECT_EQ(linked.ops().set_float_param(linked.get(), 2, 0), ZDSP_ERR_CHANNELS);

    const auto gain_db = [&](const Channels& output, int c) {
        // Comparing the rms of a tail with that of the whole input works because both tones are
        // steady.
        return toDb(rms(tail(output[c], 4800)) / rms(input[c]));
    };
    EXPECT_NEAR(gain_db(unlinked.run(input), 1), -2, 0.01);
    const auto output = linked.run(input);
    EXPECT_LT(gain_db(output, 0), -3);
    EXPECT_NEAR(gain_db(output, 1), gain_db(output, 0), 0.05);
}

TEST(Xdlimiter, LimitsItsOutputToFullScaleAndReportsEachStage) {
    limiter module;
    // An allowance of 20 dB keeps the excursion stages idle, so only the final limiter acts.
    module.set_both({.max_excursion_db = 20, .output_gain_db = 12});
    std::map<int, Signal> probes;
    // Passed to the callback as its context and overwritten at each report, so after the run every
    // entry holds the right channel of the last block.
    module.ops().set_probe_callback(
        module.get(),
        [](std::int32_t id, const zdsp_probe_buffer* buffer, void* context) {
            const auto* values = static_cast<const float*>(buffer->channels[1]);
            (*static_cast<std::map<int, Signal>*>(context))[id].assign(
                values, values + buffer->bytes_per_channel / 4);
        },
        &probes);
    const Channels input(2, sine(k_second, 440, k_rate, 0.5));
    const Signal output = module.run(input)[1];
    EXPECT_NEAR(toDb(peak(tail(output, 4800))), 0, 0.05);

    EXPECT_EQ(maxError(probes[k_probe_input], tail(input[1], k_block)), 0);
    EXPECT_EQ(probes[k_probe_threshold], Signal{20});
    // Half a block long, because this gain is computed at half the rate.
    EXPECT_EQ(probes[k_probe_excursion_gain], Signal(k_block / 2, 1));
    // 12 dB turn the amplitude of 0.5 into 1.99, so holding it at 1 takes a gain of about 0.502.
    EXPECT_LT(maxError(probes[k_probe_output_gain], Signal(k_block, static_cast<float>(2 * fromDb(-12)))),
              0.003);
    EXPECT_EQ(maxError(probes[k_probe_output], tail(output, k_block)), 0);
}

TEST(Xdlimiter, PredictsWithEverySectionOfAHighOrderModel) {
    // Left to the slow gain and the spectral shaper, this tone would end far above the maximum.
    limiter module;
    module.set_both(
        with_shelving_filter(-30, {zdsp_iir_filter_parameters_dtype_lowpass, 3000, 0, 0.7f, 8, true}));
    // 100 Hz lies far below the 3000 Hz cutoff, so the model passes the tone at about its own
    // level and the output's peak can stand in for the excursion.
    const auto output = module.run(Channels(2, sine(k_second / 2, 100, k_rate, 0.5)));
    EXPECT_LT(toDb(peak(output[0])), -30 + 1);
    // The lower bound catches a limiter that meets the maximum by muting far too much.
    EXPECT_GT(toDb(peak(tail(output[0], 4800))), -30 - 10);
}

class XdlimiterModelType : public testing::TestWithParam<int> {};

TEST_P(XdlimiterModelType, KeepsLoudNoiseFiniteForAMinute) {
    const auto type = static_cast<zdsp_iir_filter_parameters_dtype>(GetParam());
    // The lowest rate the module takes, since 7999 is refused further down.
    limiter module(8000);
    ASSERT_EQ(module.set({2,
                          {with_shelving_filter(-20, {type, 100, 6, 0.7f, 8, true}),
                           with_shelving_filter(-20, {type, 1500, 6, 0.7f, 2, true})}}),
              ZDSP_OK);
    // A full minute gives a slowly growing error in the recursive filters time to show.
    for (const Signal& output : module.run(Channels(2, noise(size_t{60} * 8000))))
        EXPECT_LT(peak(output), 1.1);
}

// The range excludes its upper end, so it runs over each type value from 0 to one below the count.
INSTANTIATE_TEST_SUITE_P(AllTypes, XdlimiterModelType,
                         testing::Range<int>(0, zdsp_iir_filter_parameters_dtype_count));

TEST(Xdlimiter, RecoversFromNonFiniteAudioAtAReset) {
    limiter module;
    // Infinities and NaN stay in recursive filters for good once they get in. After the reset the
    // output must again be the plain delay, with no trace of them.
    module.run({Signal(k_second / 4, INFINITY), Signal(k_second / 4, NAN)});
    module.ops().reset(module.get());
    const Signal input = noise(k_second / 4, 0.03);
    for (const Signal& output : module.run({input, input}))
        EXPECT_LT(maxError(output, delayed(input, 1064)), 2e-5);
}

TEST(Xdlimiter, KeepsWhatAStateLeavesOut) {
    limiter module;
    // An order of 99 passes because the filter is not enabled; with enabled set, 9 is already
    // refused.
    ASSERT_EQ(module.set({1, {with_shelving_filter(-3, {.fchz = 500, .order = 99})}}), ZDSP_OK);
    // This state has no channels at all, so the one stored before must survive, maximum included.
    ASSERT_EQ(module.set({.stereo_link = true}), ZDSP_OK);
    EXPECT_EQ(module.state().channel_settings_count, 1);
    EXPECT_EQ(module.state().channel_settings[0].max_excursion_db, -3);
    EXPECT_TRUE(module.state().stereo_link);

    // Two channels without a model keep what each had: the first its shelf at 500 Hz, the second
    // the built-in one at 1950 Hz.
    ASSERT_EQ(module.set_both({}), ZDSP_OK);
    const auto state = module.state();
    EXPECT_EQ(state.channel_settings[0].excursion_model.shelving_approximation.fchz, 500);
    EXPECT_EQ(state.channel_settings[0].excursion_model.peak_approximation.fchz, 910);
    EXPECT_EQ(state.channel_settings[1].excursion_model.shelving_approximation.fchz, 1950);
}

TEST(Xdlimiter, RefusesUnusableStatesAndFormats) {
    limiter module;
    // An infinite q is refused even in a filter that is not enabled, while the order counts only
    // for enabled ones.
    for (const auto& channel : {with_shelving_filter(NAN, {}), with_shelving_filter(0, {.q = INFINITY}),
                                with_shelving_filter(0, {.order = 9, .enabled = true}),
                                with_shelving_filter(0, {.order = -2, .enabled = true})})
        EXPECT_EQ(module.set({2, {{.max_excursion_db = -1}, channel}}), ZDSP_ERR_CODEC);
    // The first channel was valid in each refused state, so a maximum of -1 here would mean that a
    // state had been applied in part.
    EXPECT_EQ(module.state().channel_settings[0].max_excursion_db, 0);

    const auto& ops = module.ops();
    // Well-formed at any even length: an unknown field, over and over.
    std::vector<std::uint8_t> bytes(264, 0x08);
    std::uint32_t length = 0;
    EXPECT_EQ(ops.set_param(module.get(), k_state_blob, bytes.data(), 262), ZDSP_OK);
    EXPECT_EQ(ops.set_param(module.get(), k_state_blob, bytes.data(), 264), ZDSP_ERR_CODEC);
    // 262 bytes were just accepted as input, but a buffer of that size is too small for reading
    // the state back.
    EXPECT_EQ(ops.get_param(module.get(), k_state_blob, bytes.data(), 262, &length),
              ZDSP_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(ops.get_param(module.get(), k_enable_blob, bytes.data(), 3, &length), ZDSP_ERR_CODEC);

    // One condition is broken at a time: mono, a rate one below 8000, and a block just over 256.
    EXPECT_EQ(ops.prepare(module.get(), 1, 1, k_rate, k_block), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(ops.prepare(module.get(), 2, 2, 7999, k_block), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(ops.prepare(module.get(), 2, 2, k_rate, 258), ZDSP_ERR_CHANNELS);
    const zdsp_static_parameters_common longer_blocks{2, 2, 512};
    // The block size has to be checked before the memory, because the pointers here are null.
    EXPECT_EQ(zdsp_xdlimiter_init_static(nullptr, &longer_blocks, nullptr, 0), ZDSP_ERR_CHANNELS);
}

} // namespace
} // namespace zdsp::xdlimiter
