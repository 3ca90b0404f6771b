#include "zdsp/modules/virtualbass3/virtualbass3.h"

#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zdsp::virtualbass3 {
namespace {

using namespace zelvo::test;

constexpr int k_block = 256;
constexpr zdsp_param_address k_no_bass = 3, k_width = 6, k_bands = 12, k_input_hp = 17;
/// Address 2 is taken by the harmonics' gain, so this field needs an unused index to be told apart.
constexpr zdsp_param_address k_solo_bass = 2 | 1 << 14;

class Virtualbass3 : public testing::Test {
protected:
    Virtualbass3() {
        zdsp_virtualbass3_init(memory_.data());
        const std::int32_t on = 1;
        ops().set_param(module(), k_enable_blob, &on, sizeof on);
    }

    zdsp_module* module() { return as_module(memory_.data()); }
    const zdsp_module_ops& ops() { return *module()->ops; }
    zdsp_status set(zdsp_param_address address, float value) {
        return ops().set_float_param(module(), address, value);
    }

    std::string state() {
        char bytes[k_max_state_bytes];
        std::uint32_t length = 0;
        EXPECT_EQ(ops().get_param(module(), k_state_blob, bytes, sizeof bytes, &length), ZDSP_OK);
        return {bytes, length};
    }

    Channels run(Channels audio, int sample_rate = 48000) {
        const auto count = static_cast<int>(audio.size());
        EXPECT_EQ(ops().prepare(module(), count, count, sample_rate, k_block), ZDSP_OK);
        for (size_t i = 0; i < audio[0].size(); i += k_block) {
            auto channels = pointers(audio, i);
            auto io = make_io_buffer(channels.data(), count, k_block);
            EXPECT_EQ(ops().process(module(), &io), ZDSP_OK);
        }
        return audio;
    }

private:
    std::vector<std::int8_t> memory_ = std::vector<std::int8_t>(zdsp_virtualbass3_get_memory_size());
};

TEST_F(Virtualbass3, DryPathIsThreeFiltersAndTheReportedDelay) {
    ASSERT_EQ(set(k_no_bass, 1), ZDSP_OK);
    for (const auto& [rate, latency] : {std::pair{48000, 308}, {44100, 292}}) {
        const Signal input = impulse(4 * k_block);
        const Channels output = run({input, Signal(input.size())}, rate);
        const double q = 1 / std::numbers::sqrt2;
        const auto expected = filter(delayed(input, latency), {ReferenceBiquad::highPass(15, q, rate),
                                                               ReferenceBiquad::lowShelf(60, 0.7, 6, rate),
                                                               ReferenceBiquad::highPass(60, q, rate)});
        EXPECT_LT(maxError(output[0], expected), 1e-4);
        EXPECT_EQ(peak(output[1]), 0.0);

        zdsp_processing_info info;
        ops().get_info(module(), &info);
        EXPECT_EQ(info.latency.mean, latency);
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
    ASSERT_EQ(set(k_param_harmonics_gain, 6 - 20), ZDSP_OK);
    Signal rebuilt = run({tone, tone})[1];
    for (size_t i = 0; i < rebuilt.size(); ++i)
        rebuilt[i] = 10 * rebuilt[i] + dry[i];
    EXPECT_LT(maxError(rebuilt, both), 1e-3);
    EXPECT_GT(amplitudeAt(tail(both, 12000), 94, 48000), 0.05);
    EXPECT_LT(amplitudeAt(tail(dry, 12000), 94, 48000), 1e-3);
}

TEST_F(Virtualbass3, RefusedValuesChangeNothing) {
    const std::string before = state();
    const std::pair<zdsp_param_address, float> refused[] = {{k_width, 50},
                                                            {k_width, NAN},
                                                            {k_input_hp, 50},
                                                            {k_bands, 0.9F},
                                                            {k_bands, 4},
                                                            {k_bands, NAN},
                                                            {k_bands, 1e20F},
                                                            {4, 1},
                                                            {k_width | 1 << 8, 150},
                                                            {k_param_input_eq_gain, -45}};
    for (const auto& [address, value] : refused)
        EXPECT_EQ(set(address, value), ZDSP_ERR_CHANNELS) << address << " = " << value;
    const std::string no_bands = before + std::string("\x60\x00", 2);
    EXPECT_EQ(ops().set_param(module(), k_state_blob, no_bands.data(), no_bands.size()), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(set(k_bands, 2.9F), ZDSP_OK);
    EXPECT_EQ(state(), before);
}

TEST_F(Virtualbass3, RefusesFormatsThatItCannotServe) {
    const int formats[][4] = {{2, 2, 96000, 256}, {2, 2, 7999, 256},  {2, 2, 48000, 200}, {2, 2, 48000, 512},
                              {2, 2, 48000, 0},   {1, 2, 48000, 256}, {3, 3, 48000, 256}};
    for (const auto& [inputs, outputs, rate, frames] : formats)
        EXPECT_EQ(ops().prepare(module(), inputs, outputs, rate, frames), ZDSP_ERR_CHANNELS);

    Channels audio = run({Signal(k_block)});
    auto channels = pointers(audio);
    auto io = make_io_buffer(channels.data(), 1, k_block / 2);
    EXPECT_EQ(ops().process(module(), &io), ZDSP_ERR_CHANNELS);
}

} // namespace
} // namespace zdsp::virtualbass3
