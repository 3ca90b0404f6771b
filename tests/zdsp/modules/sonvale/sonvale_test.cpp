/*
 * Checks the per-channel filters of the module: which filter is chosen for a rate and channel,
 * what it sounds like, and how changes are faded. A set loaded or a switch flipped after sound has
 * run waits for the next block, which fades the old sound out before another fades the new one in.
 * Right after prepare there is nothing to fade from, so the first sample already has the new gain.
 * Several tests therefore run one block of ones before they load anything.
 */
#include "zdsp/modules/sonvale/sonvale.h"

#include "tests/support/FilterBlobs.h"
#include "tests/support/Reference.h"
#include "tests/zdsp/modules/module_contract.h"
#include "zdsp/modules/sonvale/filter_matrix.h"

namespace zdsp::sonvale {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;
using namespace zelvo::test::wire;

std::string gain_set(float gain, int latency = 0) {
    return sonvaleChannel(sonvaleFilter({gain}, latency));
}

INSTANTIATE_TEST_SUITE_P(
    Sonvale, ModuleContract,
    testing::Values(module_facts{
        .memory_size = zdsp_sonvale_get_memory_size(),
        .init = zdsp_sonvale_init,
        .module_id = 65536,
        .enable_blob = 2,
        .set_up = [](test_module& m) { m.set_blob(7, sonvaleChannel(sonvaleFilter(impulse(100, 40), 40))); },
    }));

class Sonvale : public testing::Test {
protected:
    Sonvale() {
        subject.set_blob(k_enable_blob, word(1));
        subject.prepare();
    }

    zdsp_status load(const std::string& set) { return subject.set_blob(k_filter_set_blob, set); }
    Channels run_ones() { return subject.run({Signal(256, 1), Signal(256, 1)}); }

    // Reads only the first sample of each channel but moves the stream on by a whole block, so a
    // fade in progress would advance too.
    std::pair<float, float> gains() {
        const Channels output = run_ones();
        return {output[0][0], output[1][0]};
    }

    // Takes three blocks: one down to silence, one up, and one to show that the new gain holds.
    // From 1 to 2, sample 128 is 0.5 in the first block and 1 in the second.
    void expect_fade(float from, float to) {
        // The two variables are initialised from left to right, so `out` is the earlier block.
        const Signal out = run_ones()[0], in = run_ones()[0];
        for (int k = 0; k < 256; ++k) {
            ASSERT_NEAR(out[k], from * (1 - k / 256.0), 1e-6);
            ASSERT_NEAR(in[k], to * k / 256.0, 1e-6);
        }
        EXPECT_EQ(gains(), std::pair(to, to));
    }

    test_module subject{zdsp_sonvale_get_memory_size(), zdsp_sonvale_init};
};

TEST_F(Sonvale, PlaysTheTapsAndSectionsThatProtocEncoded) {
    const Signal input = noise(1024);
    std::vector<double> expected = convolve(input, Signal{0.25f, 1, -0.5f});
    // The sections run beside the taps, not after them: each gets the input delayed by 3 samples,
    // the number of taps, and its output is added. Its response thus begins where the taps end.
    for (const ReferenceBiquad& section :
         {ReferenceBiquad{0.5, 0.25, 0, -1.25, 0.75}, {-0.25, 0, 0, -0.5, 0}})
        std::ranges::transform(expected, filter(delayed(input, 3), {section}), expected.begin(), std::plus());

    const std::string head = "0a046375707315070000001a02763122";
    const std::string sections = "32140d0000003f150000803e1d0000a03f25000040bf320a0d000080be1d0000003f";
    for (const char* packed_or_not :
         {"420d0100000022014c2a380880f702100118012a0c0000803e0000803f000000bf",
          "430d0100000022014c2a390880f702100118012d0000803e2d0000803f2d000000bf"}) {
        // Starts the second encoding without the first one's sound, and makes the set play from
        // its first sample instead of fading in.
        subject.prepare();
        ASSERT_EQ(load(from_hex(std::string(head).append(packed_or_not).append(sections))), ZDSP_OK);
        Channels audio{input, input};
        size_t start = 0;
        // The lengths add up to 1024. The 256 after the 7 starts at sample 263, so a full-sized
        // call also crosses a multiple of 256.
        for (const int length : {1, 255, 7, 256, 130, 119, 256}) {
            // The exchange hands over the old start and moves it on in one step.
            auto channels = pointers(audio, std::exchange(start, start + length));
            auto io = make_io_buffer(channels.data(), 2, length);
            subject.ops().process(subject.get(), &io);
        }
        EXPECT_LT(maxError(audio[0], expected), 1e-5 * peak(audio[0]));
        EXPECT_EQ(audio[1], audio[0]);
    }
}

TEST_F(Sonvale, ChoosesByRateAndChannel) {
    load(sonvaleChannel(sonvaleFilter({2}, 0, 44100) + sonvaleFilter({3})) +
         sonvaleChannel(sonvaleFilter({4}, 0, 44100) + sonvaleFilter({5})));
    EXPECT_EQ(gains(), std::pair(3.0f, 5.0f));
    subject.prepare(96000);
    // Neither channel has a filter for 96000 Hz, so both pass the input at gain 1.
    EXPECT_EQ(gains(), std::pair(1.0f, 1.0f));
    subject.prepare(44100);
    EXPECT_EQ(gains(), std::pair(2.0f, 4.0f));

    // The first entry holds no filter, and both channels then play the filter of the second.
    load(sonvaleChannel("") + gain_set(6));
    subject.prepare();
    EXPECT_EQ(gains(), std::pair(6.0f, 6.0f));
    EXPECT_EQ(subject.prepare(48000, 3, 3), ZDSP_ERR_CHANNELS);
}

TEST_F(Sonvale, EveryChangeFadesThroughSilence) {
    run_ones();
    load(gain_set(2, 40));
    EXPECT_EQ(subject.latency(), 40);
    expect_fade(1, 2);

    // The new bypass gain is not heard while the module is on. Both calls come before the next
    // block, so one fade goes straight from 2 to 0.5.
    subject.set_blob(k_bypass_gain_blob, word(0.5f));
    subject.set_blob(k_enable_blob, word(0));
    expect_fade(2, 0.5f);

    subject.set_blob(k_enable_blob, word(1));
    load(gain_set(3));
    expect_fade(0.5f, 3);
}

TEST_F(Sonvale, RefusedSetLeavesTheWaitingOne) {
    run_ones();
    // No block runs after this, so the set of gain 2 is still waiting when the bad ones arrive.
    load(gain_set(2));
    const std::string one = gain_set(9);
    std::string sections;
    for (int k = 0; k < 19; ++k)
        sections += nested(6, "");
    // A section is b0, b1, m1, m2 for (b0 + b1 z^-1) / (1 - m1 z^-1 - m2 z^-2).
    const auto section = [](float b0, float b1, float m1, float m2) {
        return nested(6, real(1, b0) + real(2, b1) + real(3, m1) + real(4, m2));
    };
    // Many of these begin with a valid gain of 9, which must not get through. Poles solve z^2 - m1
    // z - m2 = 0. With m1 = 1.5 and m2 = 0 one lies at 1.5, outside the unit circle. In the pair,
    // the first section has a double pole at 0.9 and is stable, but the second, z^2 + z + 1, has
    // poles of magnitude exactly 1 and is refused. In the last set, a product of two coefficients,
    // 1e60, is beyond the range of a float.
    for (const std::string& bad :
         {one + sonvaleChannel(sonvaleFilter(Signal(101))), one + one + one + one + one,
          sonvaleChannel(sonvaleFilter({9}, 0, 48000, sections)), one + nested(1, std::string(32, 'x')),
          one + "\x80", one + sonvaleChannel(sonvaleFilter({1, NAN})), sonvaleChannel(sonvaleFilter({3e38f})),
          sonvaleChannel(sonvaleFilter(Signal(100, 10486))),
          sonvaleChannel(sonvaleFilter({1}, 0, 48000, section(1, 0, 1.5f, 0))),
          sonvaleChannel(
              sonvaleFilter({1}, 0, 48000, section(0.5f, 0, 1.8f, -0.81f) + section(1, 0, -1, -1))),
          sonvaleChannel(sonvaleFilter({1}, 0, 48000, section(1e30f, 1e30f, 1e30f, 1e30f)))})
        EXPECT_EQ(load(bad), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(subject.ops().set_param(subject.get(), k_filter_set_blob, nullptr, 1), ZDSP_ERR_CHANNELS);
    expect_fade(1, 2);
}

TEST_F(Sonvale, BypassGainComesInDecibelsOrAsAFloatParameter) {
    ASSERT_EQ(subject.set_float(k_param_enable, 0), ZDSP_OK);
    ASSERT_EQ(subject.set_blob(k_bypass_gain_db_blob, real(1, -6)), ZDSP_OK);
    // The extra byte gets the whole blob refused. Had it been taken, 0 dB would give a gain of 1;
    // the next line still finds 10^(-6/20) = 0.501187.
    EXPECT_EQ(subject.set_blob(k_bypass_gain_db_blob, real(1, 0) + '\0'), ZDSP_ERR_CHANNELS);
    EXPECT_NEAR(gains().first, 0.501187, 1e-6);
    subject.set_float(k_param_bypass_gain, 0.25f);
    EXPECT_EQ(subject.blob(k_bypass_gain_blob), word(0.25f));
}

TEST(SonvaleStatic, SharedFilterServesEveryChannel) {
    const std::string limits = integer(2, 200) + integer(3, 1);
    const auto* common = &k_builtin_static_parameters;
    test_module subject(
        zdsp_sonvale_get_memory_size_static(common, limits.data(), limits.size()),
        [&](void* memory) { return zdsp_sonvale_init_static(memory, common, limits.data(), limits.size()); });
    subject.set_blob(k_enable_blob, word(1));
    subject.set_blob(k_filter_set_blob, sonvaleChannel(sonvaleFilter(impulse(200, 199))) + gain_set(3));
    subject.prepare();
    // Channel 1 plays the first entry's impulse and not the gain of 3, since the limits leave room
    // for one filter.
    EXPECT_EQ(subject.run({impulse(256), impulse(256)})[1], impulse(256, 199));
}

TEST(FilterMatrix, TakesIdentitiesWhileThereIsRoom) {
    std::vector<std::int8_t> memory(
        zdsp_filter_matrix_get_memory_size(&k_builtin_static_parameters, 1, 4, 1, 1));
    std::int8_t* running = memory.data();
    zdsp_filter_matrix* matrix = nullptr;
    zdsp_filter_matrix_init(&matrix, &k_builtin_static_parameters, 1, 4, 1, 1, &running);
    zdsp_filter_matrix_add_identity(matrix, 48000, 1, true);
    // The matrix has room for one path, so this second identity is dropped and the count stays 1.
    zdsp_filter_matrix_add_identity(matrix, 48000, 0, true);
    ASSERT_EQ(zdsp_filter_matrix_count_rate(matrix, 48000), 1);
    const zdsp_filter_path* path = zdsp_filter_matrix_find(matrix, 48000, 1);
    // The identity has its 1 in the last of the four taps, {0, 0, 0, 1}.
    EXPECT_EQ(Signal(path->taps, path->taps + path->num_taps), impulse(4, 3));
}

} // namespace
} // namespace zdsp::sonvale
