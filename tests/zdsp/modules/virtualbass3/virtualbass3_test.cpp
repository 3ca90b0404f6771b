/*
 * Checks the whole module: the dry path against reference filters, the harmonics mixed into it,
 * and the refusal of bad values and formats. Parameters stay set from one run to the next while
 * every run prepares afresh, so a test changes one setting at a time and compares whole outputs.
 * One switch drops the harmonics and another drops the dry sound; with both on, nothing is left.
 */
#include "zdsp/modules/virtualbass3/virtualbass3.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/modules/module_contract.h"

#include <cmath>
#include <numbers>

namespace zdsp::virtualbass3 {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

constexpr int k_block = 256;
constexpr zdsp_param_address k_no_bass = 3, k_width = 6, k_bands = 12, k_input_hp = 17;
/// Address 2 is taken by the harmonics' gain, so this field needs an unused index to be told apart.
constexpr zdsp_param_address k_solo_bass = 2 | 1 << 14;

INSTANTIATE_TEST_SUITE_P(
    Virtualbass3, ModuleContract,
    testing::Values(module_facts{
        .memory_size = zdsp_virtualbass3_get_memory_size(),
        .init = zdsp_virtualbass3_init,
        .module_id = 65549,
        .enable_blob = 950,
        .state_blob = 951,
        .initial_state = "3500001643 3d00008841 550000b042 5d00007042 6002 6d0000c040 8d0100007041"
                         "a00101 ad0100007042 b5010000c040 bd013333333f d50100007042 e50100002043",
        // Values at the ends of their ranges.
        .other_state = "1001 350000c842 5500009643 5d00002041 6003 8d01e17a2b42 ad010000a041"
                       "bd0100002041 d5010000a041 e50100007a44",
    }));

class Virtualbass3 : public testing::Test {
protected:
    Virtualbass3() { bass.set_blob(k_enable_blob, word(1)); }

    zdsp_status set(zdsp_param_address address, float value) { return bass.set_float(address, value); }

    /// From a fresh start.
    Channels run(const Channels& audio, int sample_rate = 48000) {
        // The inputs and outputs are as many as the signals given, so one signal runs the module
        // in mono and two in stereo. Prepare alone, without a reset, has to clear the sound of the
        // run before.
        const auto count = static_cast<int>(audio.size());
        EXPECT_EQ(bass.ops().prepare(bass.get(), count, count, sample_rate, k_block), ZDSP_OK);
        return bass.run(audio);
    }

    test_module bass{zdsp_virtualbass3_get_memory_size(), zdsp_virtualbass3_init};
};

TEST_F(Virtualbass3, DryPathIsThreeFiltersAndTheReportedDelay) {
    // Without harmonics the module is linear, and one impulse shows the whole dry path.
    ASSERT_EQ(set(k_no_bass, 1), ZDSP_OK);
    for (const auto& [rate, latency] : {std::pair{48000, 308}, {44100, 292}}) {
        const Signal input = impulse(4 * k_block);
        const Channels output = run({input, Signal(input.size())}, rate);
        const double q = 1 / std::numbers::sqrt2;
        const auto expected = filter(delayed(input, latency), {ReferenceBiquad::highPass(15, q, rate),
                                                               ReferenceBiquad::lowShelf(60, 0.7, 6, rate),
                                                               ReferenceBiquad::highPass(60, q, rate)});
        EXPECT_LT(maxError(output[0], expected), 1e-4);
        // The second input is silent, so any leak from the first channel shows up; the comparison
        // is exact.
        EXPECT_EQ(peak(output[1]), 0.0);
        EXPECT_EQ(bass.latency(), latency);
    }
}

TEST_F(Virtualbass3, AddsHarmonicsAtTheirGainAndSolosThem) {
    const Signal tone = sine(96 * k_block, 47, 48000, 0.2);
    const Signal both = run({tone})[0];
    ASSERT_EQ(set(k_no_bass, 1), ZDSP_OK);
    const Signal dry = run({tone})[0];
    ASSERT_EQ(set(k_solo_bass, 1), ZDSP_OK);
    EXPECT_EQ(peak(run({tone})[0]), 0.0);

    ASSERT_EQ(set(k_no_bass, 0), ZDSP_OK);
    // The solo switch is still on, so this run holds only harmonics, 20 dB below the gain of 6
    // that the first run had. Multiplying by 10 undoes the 20 dB, and adding the dry signal must
    // give the first run again. It also runs in stereo and reads channel 1, so equal inputs must
    // sound just as they do in mono.
    ASSERT_EQ(set(k_param_harmonics_gain, 6 - 20), ZDSP_OK);
    Signal rebuilt = run({tone, tone})[1];
    for (size_t i = 0; i < rebuilt.size(); ++i)
        rebuilt[i] = 10 * rebuilt[i] + dry[i];
    EXPECT_LT(maxError(rebuilt, both), 1e-3);
    // 94 Hz is twice the tone's 47 Hz, so only the generated harmonics can put much there.
    EXPECT_GT(amplitudeAt(tail(both, 12000), 94, 48000), 0.05);
    EXPECT_LT(amplitudeAt(tail(dry, 12000), 94, 48000), 1e-3);
}

TEST_F(Virtualbass3, RefusedValuesChangeNothing) {
    const std::string before = bass.blob(k_state_blob);
    // The number of bands is cut to an integer: 0.9 becomes 0 and is refused. NaN and 1e20 have no
    // integer value, and converting them is undefined in C++, so they must be caught before the
    // conversion.
    const std::pair<zdsp_param_address, float> refused[] = {{k_width, 50},
                                                            {k_width, NAN},
                                                            {k_input_hp, 50},
                                                            {k_bands, 0.9f},
                                                            {k_bands, 4},
                                                            {k_bands, NAN},
                                                            {k_bands, 1e20f},
                                                            {4, 1},
                                                            {k_width | 1 << 8, 150},
                                                            {k_param_input_eq_gain, -45}};
    for (const auto& [address, value] : refused)
        EXPECT_EQ(set(address, value), ZDSP_ERR_CHANNELS) << address << " = " << value;
    // The field is added behind a full state, where a repeated field replaces the earlier value.
    // The explicit length 2 keeps the zero byte, at which a C string would end.
    const std::string no_bands = before + std::string("\x60\x00", 2);
    EXPECT_EQ(bass.set_blob(k_state_blob, no_bands), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(set(k_bands, 2.9f), ZDSP_OK);
    // The 2.9 was accepted and cut to 2, the number of bands already set, so the state is the same
    // to the byte.
    EXPECT_EQ(bass.blob(k_state_blob), before);
}

TEST_F(Virtualbass3, RefusesFormatsThatItCannotServe) {
    // Each row is inputs, outputs, rate and block size, and differs from a format used above in at
    // least one of them.
    const int formats[][4] = {{2, 2, 96000, 256}, {2, 2, 7999, 256},  {2, 2, 48000, 200}, {2, 2, 48000, 512},
                              {2, 2, 48000, 0},   {1, 2, 48000, 256}, {3, 3, 48000, 256}};
    for (const auto& [inputs, outputs, rate, frames] : formats)
        EXPECT_EQ(bass.ops().prepare(bass.get(), inputs, outputs, rate, frames), ZDSP_ERR_CHANNELS);

    // This mono run leaves the module prepared for blocks of 256, so the half block below is
    // refused for its length alone.
    Channels audio = run({Signal(k_block)});
    auto channels = pointers(audio);
    auto io = make_io_buffer(channels.data(), 1, k_block / 2);
    EXPECT_EQ(bass.ops().process(bass.get(), &io), ZDSP_ERR_CHANNELS);
}

} // namespace
} // namespace zdsp::virtualbass3
