/*
 * Runs the module through the shared contract and then follows its output gain over time. With a
 * constant input of ones, each output sample is the gain itself, so fades can be compared with
 * straight lines. The stream continues from call to call, so the order of the calls in a test is
 * part of what it checks. A filter set may arrive while sound plays, but the sample rate is fixed
 * by prepare.
 */
#include "zdsp/modules/sfx/sfx.h"

#include "tests/support/FilterBlobs.h"
#include "tests/zdsp/modules/module_contract.h"

namespace zdsp::sfx {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;
using namespace zelvo::test::wire;

INSTANTIATE_TEST_SUITE_P(Sfx, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_sfx_get_memory_size(),
                             .init = zdsp_sfx_init,
                             .module_id = 65540,
                             .enable_blob = 102,
                             .set_up =
                                 [](test_module& m) {
                                     m.set_blob(104, diagonalPreset(1, 100) +
                                                         mimoPreset(Channels(4, Signal(1, 1)), 0, 44100));
                                 },
                         }));

class Sfx : public testing::Test {
protected:
    Sfx() {
        subject.set_blob(k_filter_blob, diagonalPreset(0.5f));
        subject.prepare();
    }

    Signal run_ones(size_t length) { return subject.run(Channels(2, Signal(length, 1)))[1]; }

    // The line starts exactly at `from` and ends one step short of `to`: from 1 to 0 over 4096
    // samples, the last value is 1/4096. The next call must therefore start at this call's `to`.
    void expect_ramp(double from, double to, size_t length = 4096) {
        std::vector<double> expected(length);
        for (size_t k = 0; k < length; ++k)
            expected[k] = from + (to - from) * static_cast<double>(k) / static_cast<double>(length);
        EXPECT_LT(maxError(run_ones(length), expected), 1e-4) << from << " to " << to;
    }

    test_module subject{zdsp_sfx_get_memory_size(), zdsp_sfx_init};
};

TEST_F(Sfx, EveryChangeFadesThroughSilence) {
    expect_ramp(1, 1);
    ASSERT_EQ(subject.set_blob(k_enable_message_blob, integer(10, 1)), ZDSP_OK);
    expect_ramp(1, 0);
    expect_ramp(0, 0.5);
    expect_ramp(0.5, 0.5);

    subject.set_blob(k_filter_blob, diagonalPreset(2));
    expect_ramp(0.5, 0);
    // A new filter adds a silent block of 256 samples between the two fades; switching on or off
    // does not.
    expect_ramp(0, 0, 256);
    expect_ramp(0, 2);

    ASSERT_EQ(subject.set_float(k_param_enable, 0), ZDSP_OK);
    expect_ramp(2, 0);
    expect_ramp(0, 1);
    expect_ramp(1, 1);
}

TEST_F(Sfx, LatencyIsThatOfTheFilterThatWillPlay) {
    ASSERT_EQ(subject.set_float(10, 1), ZDSP_OK);
    run_ones(256);
    subject.set_blob(k_filter_blob, diagonalPreset(3, 100));
    // Reported at once, while the old filter still sounds: 256 from the convolver plus the tap
    // position 100.
    EXPECT_EQ(subject.latency(), 356);
    run_ones(9216);

    // The set is accepted although it has nothing for 48000 Hz. The old filter plays on until
    // prepare looks for one again, finds none and leaves the input unchanged.
    EXPECT_EQ(subject.set_blob(k_filter_blob, mimoPreset(Channels(4, Signal(1, 1)), 7, 44100)), ZDSP_OK);
    run_ones(9216);
    expect_ramp(3, 3);
    EXPECT_EQ(subject.latency(), 356);

    EXPECT_EQ(subject.prepare(), k_no_filter_for_rate);
    expect_ramp(1, 1);
    EXPECT_EQ(subject.latency(), 0);
}

TEST(SfxStatic, LimitsComeFromTheBlob) {
    const zdsp_static_parameters_common common{2, 2, 64};
    const std::string limits = integer(1, 100) + integer(2, 1);
    test_module subject(
        zdsp_sfx_get_memory_size_static(&common, limits.data(), limits.size()),
        [&](void* memory) { return zdsp_sfx_init_static(memory, &common, limits.data(), limits.size()); });
    subject.set_blob(k_enable_blob, word(1));
    // A unit tap at position 100 needs 101 taps, one more than the limit of 100; position 99 just
    // fits.
    EXPECT_EQ(subject.set_blob(k_filter_blob, diagonalPreset(1, 100)), ZDSP_ERR_CODEC);
    EXPECT_EQ(subject.set_blob(k_filter_blob, diagonalPreset(1, 99)), ZDSP_OK);
    subject.prepare();
    EXPECT_LT(maxError(subject.run({impulse(256), impulse(256)})[0], impulse(256, 64 + 99)), 1e-6);
}

} // namespace
} // namespace zdsp::sfx
