/*
 * Checks the Brontavox 3 module from its stored state to its sound. States are written as protobuf
 * text, serialized by the fixture and read back as messages, while the contract suite compares raw
 * bytes. Most audio tests rest on the delay: 256 samples for the dynamics, 582 more with the bass,
 * plus its lookahead. The fixture turns both filters off, so a test hears a filter only if it asks
 * for one. The remaining tests cover limits, refusals and float parameters.
 */
#include "tests/zdsp/modules/bv3/bv3_fixture.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/modules/module_contract.h"

#include <gmock/gmock.h>

#include <cmath>

namespace zdsp::test {
namespace {

using namespace zelvo::test;
using testing::ElementsAreArray;

// Spells out the protobuf bytes with lengths counted by hand. The leading 70 stands for 112 bytes:
// 6 + 13 + 4 * 15 + 6 + 18 + 5 + 4. A field added inside must also raise the length of every
// message around it.
std::string initial_state_hex() {
    const std::string compander = "04 0a00 1200";
    std::string hex = "0a70 0a" + compander + "120b 12" + compander + "1d00004040";
    // Band 0 is written above without its index, which is the default. These four carry theirs and
    // are 2 bytes longer, hence 0d in place of 0b.
    for (const char band : {'1', '2', '3', '4'})
        hex += std::string("120d 080") + band + "12" + compander + "1d00004040";
    const std::string curves = "2d0000c040 3dcdcc4c3e 4001 4d0000c040 55cdcc4c3e";
    return hex + "1a" + compander + "2210 0000c842 0000fa43 0000fa44 00409c45 2d0000803f 3001 3801" +
           "120b 0805 1500004842 2804 3001 1a0b 0805 1500000743 2804 3001 2264 2001" + "2a2f" + curves +
           "5d0000c040 650000c842 6d00004040 7500004040 7dcdcc4c3f" + "322f" + curves +
           "5d00004040 650000a042 6d00004040 7500004040 7d0000803f";
}

/// The pre filter at 100 Hz in place of 50.
std::string other_state_hex() {
    // The replacement has the same ten digits, so the surrounding lengths stay right. The search
    // finds the pre filter, since the post filter holds another frequency, 135 Hz.
    std::string hex = initial_state_hex();
    return hex.replace(hex.find("1500004842"), 10, "150000c842");
}

/// Every stage at work.
const char* const k_busy = R"(
    bvfd { dry_wet_factor: 1 compressors_enabled: true expanders_enabled: true
           pre_compander { compressor { enabled: true threshold_db: -30 ratio: 4 max_attenuation_db: 20 }
                           expander { enabled: true threshold_db: -80 ratio: 2 max_attenuation_db: 3 } } }
    pre_filter { type: butterworth_highpass fchz: 30 order: 2 enabled: true }
    post_filter { type: butterworth_highpass fchz: 60 order: 2 enabled: true }
    vb { enabled: true harmonics_enable: true
         nld_1 { harmonics_enable: true range: 4 attack_ms: 6 release_ms: 100 lookahead_time_ms: 3 }
         nld_2 { harmonics_enable: true range: 3 attack_ms: 3 release_ms: 80 lookahead_time_ms: 2 } })";

void make_busy(test_module& module) {
    EXPECT_EQ(module.set_blob(921, bv3_state_bytes(k_busy)), ZDSP_OK);
}

INSTANTIATE_TEST_SUITE_P(Bv3, ModuleContract,
                         testing::Values(module_facts{.memory_size = zdsp_bv3_get_memory_size(),
                                                      .init = zdsp_bv3_init,
                                                      .module_id = 65545,
                                                      .enable_blob = 920,
                                                      .state_blob = 921,
                                                      .initial_state = initial_state_hex(),
                                                      .other_state = other_state_hex(),
                                                      .set_up = make_busy}));

// Different seeds per channel let swapped or mixed channels show up.
Channels stereo_noise() {
    return {noise(4096, 0.5, 1), noise(4096, 0.5, 2)};
}

TEST(Bv3, InitialDynamicsOnlyDelayAndDisabledItTouchesNothing) {
    test_bv3 module;
    const Channels input = stereo_noise();
    const Channels output = module.run(input);
    // Even with compressors and expanders enabled, as they are initially, the signal must come out
    // unaltered but for the delay.
    for (const int c : {0, 1})
        EXPECT_LT(maxError(output[c], delayed(input[c], 256)), 1e-5);
    EXPECT_EQ(module.latency(), 256);

    module.set_blob(920, word(0));
    module.record_probes();
    // Disabled, the module passes the input bit for bit and without the delay.
    EXPECT_TRUE(module.run(input) == input);
    EXPECT_TRUE(module.probe_ids.empty());
}

TEST(Bv3, BothFiltersLieInThePath) {
    test_bv3 module(R"(pre_filter { type: peak fchz: 1000 gaindb: 6 q: 1 enabled: true }
                       post_filter { type: lowpass fchz: 5000 q: 0.7 order: 2 enabled: true })");
    const Signal input = noise(2048, 0.5);
    // Delay and filters are linear and time-invariant, so the reference may delay first, wherever
    // the module does it.
    const auto expected = filter(delayed(input, 256), {ReferenceBiquad::peaking(1000, 1, 6, 48000),
                                                       ReferenceBiquad::lowPass(5000, 0.7, 48000)});
    EXPECT_LT(maxError(module.run({input, input})[1], expected), 1e-4);
}

TEST(Bv3, ResetForgetsAllAudio) {
    test_bv3 module(k_busy);
    const Channels first = module.run(stereo_noise());
    module.ops().reset(module.get());
    // Exact equality needs every stage cleared: any envelope or delay line left over from the
    // first run would change the second.
    EXPECT_TRUE(module.run(stereo_noise()) == first);
}

TEST(Bv3, BassAddsInPhase) {
    test_bv3 module("vb { enabled: true }");
    const Signal tone = sine(8192, 60, 48000, 0.25);
    EXPECT_EQ(module.latency(), 256 + 582);
    const Signal sum = module.run({tone, tone})[1];
    // Amplitudes add up in full only when the phases agree: 0.25 * (1 + 1.161) = 0.54. The 4800
    // samples hold six whole periods of 60 Hz, taken after the start-up.
    EXPECT_NEAR(amplitudeAt(tail(sum, 4800), 60, 48000), 0.25 * (1 + fromDb(1.3)), 0.005);
}

TEST(Bv3, ChannelsWaitForTheBassAtEveryLookahead) {
    // At 48 samples per ms, 3 ms are 144. Lookaheads are limited to 0 to 50 ms, so 500 counts as
    // 2400 samples and -5 as none.
    for (const auto& [lookahead_ms, samples] : {std::pair{3, 144}, {50, 2400}, {500, 2400}, {-5, 0}}) {
        test_bv3 module;
        ASSERT_EQ(
            module.set(
                "vb { enabled: true bass_gain: -200 harmonics_enable: true nld_2 { harmonics_enable: true "
                "lookahead_time_ms: " +
                std::to_string(lookahead_ms) + " } }"),
            ZDSP_OK);
        const Signal input = noise(4096, 0.5);
        EXPECT_EQ(module.latency(), 256 + 582 + samples);
        EXPECT_LT(maxError(module.run({input, input})[0], delayed(input, 256 + 582 + samples)), 1e-5);
    }
}

TEST(Bv3, KeepsAnOctaveBetweenBandLimits) {
    // Status 4 reports that limits were changed. In "100, 150" the second rises to 200, twice the
    // first; in "100, 3000" it falls to 1000, half of the third. Limits left out of a short list
    // stay at 2000 and 5000.
    const struct {
        const char* requested;
        zdsp_status status;
        std::array<float, 4> stored;
    } cases[] = {
        {"100, 500, 2000, 5000", 0, {100, 500, 2000, 5000}},
        {"100, 600, 2000, 5000", 0, {100, 600, 2000, 5000}},
        {"100, 150, 2000, 5000", 4, {100, 200, 2000, 5000}},
        {"100, 500, 2000, 9500", 4, {100, 500, 2000, 9000}},
        {"110, 250, 1000, 4000", 0, {110, 250, 1000, 4000}},
        {"60, 200, 1000, 4000", 4, {100, 500, 2000, 5000}},
        {"100, 3000", 4, {100, 1000, 2000, 5000}},
        {"200, 3000", 4, {100, 500, 2000, 5000}},
        {"200, 800", 0, {200, 800, 2000, 5000}},
    };
    for (const auto& [requested, status, stored] : cases) {
        SCOPED_TRACE(requested);
        test_bv3 module;
        EXPECT_EQ(module.set(std::string("bvfd { dry_wet_factor: 0.5 band_limits: [") + requested + "] }"),
                  status);
        const bv3::state state = module.state();
        EXPECT_THAT(state.bvfd().band_limits(), ElementsAreArray(stored));
        // Correcting the limits does not reject the message: its other values are stored in each
        // case.
        EXPECT_EQ(state.bvfd().dry_wet_factor(), 0.5f);
    }
}

TEST(Bv3, RefusesUnsafeStatesWhole) {
    test_bv3 module;
    const std::string before = module.blob(921);
    // Several texts put a valid part before the bad one, so a module that applied fields as it
    // read them would fail the comparison at the end.
    for (const char* text :
         {"bvfd { dry_wet_factor: nan }", "bvfd { band_limits: [inf] }",
          "bvfd { multi_band_compander { compander { expander { ratio: nan } } } }",
          "bvfd { post_compander { compressor { makeup_db: inf } } }",
          "bvfd {} vb { nld_2 { softness: nan } }", "vb {} pre_filter { enabled: true order: 9 }",
          "vb {} post_filter { enabled: true order: -1 }"})
        EXPECT_EQ(module.set(text), ZDSP_ERR_CODEC) << text;
    EXPECT_EQ(module.set_blob(921, std::string(1041, '\0')), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(module.read_status(921, 1039), ZDSP_ERR_BUFFER_TOO_SMALL);
    // An entry for band 7, which does not exist, is skipped without an error. The other three
    // values repeat the initial ones, so the state must stay the same.
    EXPECT_EQ(module.set(R"(bvfd { multi_band_compander { band_index: 7 diffmax_db: 9 } dry_wet_factor: 1
                                   compressors_enabled: true expanders_enabled: true })"),
              ZDSP_OK);
    EXPECT_EQ(module.blob(921), before);
}

TEST(Bv3, RefusedFormatsChangeNothing) {
    test_bv3 module(k_busy);
    for (const auto& [channels, rate, frames] :
         {std::tuple{3, 48000, 256}, {0, 48000, 256}, {2, 0, 256}, {2, 44100, 0}, {2, 44100, 512}})
        EXPECT_EQ(module.ops().prepare(module.get(), channels, channels, rate, frames), ZDSP_ERR_CHANNELS);
    // A fresh module gives the expected sound: a refused prepare() must neither disturb the format
    // in use nor leave traces in the audio state.
    EXPECT_TRUE(module.run(stereo_noise()) == test_bv3(k_busy).run(stereo_noise()));

    std::vector<std::int8_t> memory(zdsp_bv3_get_memory_size_static_copy({2, 2, 512}));
    EXPECT_EQ(zdsp_bv3_init_static_copy(memory.data(), {2, 2, 512}), ZDSP_ERR_CHANNELS);
    // The memory is large enough for this format, so the refusal is about the single channel,
    // which prepare() accepts in the next test.
    EXPECT_EQ(zdsp_bv3_init_static_copy(memory.data(), {1, 1, 256}), ZDSP_ERR_CHANNELS);
}

TEST(Bv3, OneChannelSoundsLikeTwoEqualOnes) {
    test_bv3 mono(k_busy);
    ASSERT_EQ(mono.prepare(48000, 1, 1), ZDSP_OK);
    const Signal input = noise(4096, 0.5);
    // Only one channel of the stereo output is needed, as both get the same input.
    EXPECT_LT(maxError(mono.run({input})[0], test_bv3(k_busy).run({input, input})[0]), 1e-4);
}

TEST(Bv3, FloatParametersReachTheState) {
    test_bv3 module;
    // Ids from 1000 are 1000 + 10 * band + field: 1020 is the threshold of band 2 and 1041 the
    // makeup gain of band 4. 1102 and 1112 are the ratios of the pre and post compander.
    for (const auto& [id, value] : {std::pair{1, -3.0f},
                                    {2, 0.0f},
                                    {4, 1.0f},
                                    {5, 70.0f},
                                    {7, 200.0f},
                                    {8, 6.0f},
                                    {10, -9.0f},
                                    {1020, -20.0f},
                                    {1041, 4.0f},
                                    {1102, 2.0f},
                                    {1112, 8.0f}})
        EXPECT_EQ(module.set_float(id, value), ZDSP_OK) << id;
    // Taken after the accepted values, so the refused ones below can be shown to change nothing.
    const std::string before = module.blob(921);
    // 1050 would be a sixth band, and 1120 lies past the post compander.
    for (const int id : {0, 9, 1003, 1050, 1109, 1120, 2001})
        EXPECT_EQ(module.set_float(id, 1), 1) << id;
    // Id 1000 itself is valid; it is the NaN that is refused.
    EXPECT_EQ(module.set_float(1000, NAN), 1);
    EXPECT_EQ(module.blob(921), before);

    const bv3::state state = module.state();
    const auto& dynamics = state.bvfd();
    EXPECT_EQ(dynamics.dry_wet_factor(), 0);
    EXPECT_TRUE(dynamics.compressors_enabled() && !dynamics.expanders_enabled());
    // The fixture left both filters off, so setting the post filter's frequency has not switched
    // it on.
    EXPECT_TRUE(state.pre_filter().enabled() && !state.post_filter().enabled());
    EXPECT_EQ(state.pre_filter().fchz(), 70);
    EXPECT_EQ(state.post_filter().fchz(), 200);
    EXPECT_EQ(state.vb().bass_gain(), 1);
    // Still the initial 80 ms, which none of these ids touched.
    EXPECT_EQ(state.vb().nld_2().release_ms(), 80);
    EXPECT_EQ(dynamics.pre_compander().compressor().threshold_db(), -9);
    EXPECT_EQ(dynamics.pre_compander().compressor().ratio(), 2);
    EXPECT_EQ(dynamics.multi_band_compander(2).compander().compressor().threshold_db(), -20);
    EXPECT_EQ(dynamics.multi_band_compander(4).compander().compressor().makeup_db(), 4);
    EXPECT_EQ(dynamics.post_compander().compressor().ratio(), 8);
}

} // namespace
} // namespace zdsp::test
