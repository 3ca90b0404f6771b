/*
 * Checks the ten-filter equalizer through its state messages, its float parameters and its audio.
 * The fixture enables the module, installs a 6 dB peak as filter 9 and prepares it, so each test
 * starts with one working filter. Changes made while playing fade in over a block, which is why
 * several tests play one run and discard it before they measure. Expected audio comes from
 * reference biquads or from gains worked out in dB.
 */
#include "zdsp/modules/brontaeq/brontaeq.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/modules/module_contract.h"

#include <algorithm>
#include <cmath>

namespace zdsp::brontaeq {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

// In 0a04 0802 1200, an entry of 4 bytes holds index 2 and an empty filter. Index 0 is left out as
// the default, so the first entry has only 2 bytes. The tenth is appended by the users of this
// string.
const std::string k_nine_empty_entries =
    "0a021200 0a0408011200 0a0408021200 0a0408031200 0a0408041200 0a0408051200 0a0408061200 0a0408071200 "
    "0a0408081200";
/// Filter 9 as a peak of 6 dB at 1 kHz with a q of 1.
const std::string k_peak_entry = "0a19 0809 1215 0802 1500007a44 1d0000c040 250000803f 2802 3001";

INSTANTIATE_TEST_SUITE_P(Brontaeq, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_brontaeq_get_memory_size(),
                             .init = zdsp_brontaeq_init,
                             .module_id = 65544,
                             .enable_blob = 910,
                             .state_blob = 911,
                             .initial_state = k_nine_empty_entries + "0a0408091200",
                             .other_state = k_nine_empty_entries + k_peak_entry,
                             .set_up = [](test_module& eq) { eq.set_blob(911, from_hex(k_peak_entry)); },
                         }));

/// An entry of a state message, without a gain or a q.
std::string entry(char index, char type, float frequency, char order) {
    // The lengths 0f (15) and 0b (11) are fixed, so index, type and order must each fit a one-byte
    // varint, 0 to 127.
    return from_hex("0a0f08") + index + from_hex("120b08") + type + "\x15" + word(frequency) + '\x28' +
           order + from_hex("3001");
}

class Brontaeq : public testing::Test {
protected:
    Brontaeq() {
        eq.set_blob(k_enable_blob, word(1));
        eq.set_blob(k_state_blob, from_hex(k_peak_entry));
        eq.prepare();
    }

    test_module eq{zdsp_brontaeq_get_memory_size(), zdsp_brontaeq_init};
};

TEST_F(Brontaeq, AChangeFadesOverOneBlockIntoACascadeThatStartsFromRest) {
    const Channels input{noise(768, 0.5, 1), noise(768, 0.5, 2)};
    const auto frames = [&](int first, int last) {
        return Channels{{input[0].begin() + first, input[0].begin() + last},
                        {input[1].begin() + first, input[1].begin() + last}};
    };
    eq.run(frames(0, 256));
    // Ids count in hundreds from 100, so 1000 to 1002 are the frequency, gain and q of filter 9.
    for (const auto& [id, value] : {std::pair{1000, 3000.0f}, {1001, -9.0f}, {1002, 2.0f}})
        ASSERT_EQ(eq.set_float(id, value), ZDSP_OK);
    const Channels output = eq.run(frames(256, 768));

    for (size_t c = 0; c < 2; ++c) {
        const auto old = filter(input[c], {ReferenceBiquad::peaking(1000, 1, 6, 48000)});
        // The old filter has heard all the input, while the new one starts at sample 256 with
        // empty state. The old one is needed only for the fade.
        auto expected = filter(tail(input[c], 512), {ReferenceBiquad::peaking(3000, 2, -9, 48000)});
        // Sample 0 of the block is all old, sample 128 half of each, and from 256 on the new
        // filter plays alone.
        for (int n = 0; n < 256; ++n)
            expected[n] = std::lerp(old[256 + n], expected[n], n / 256.0);
        EXPECT_LT(maxError(output[c], expected), 1e-5);
    }
}

TEST_F(Brontaeq, ANestedAddressIsHeardToo) {
    const auto level_db = [&](double hz) {
        // Only the second half is measured, after the fade and the filter's transient.
        const Signal tone = sine(4096, hz, 48000);
        return toDb(amplitudeAt(tail(eq.run({tone, tone})[1], 2048), hz, 48000));
    };
    // Switches off the fixture's peak, whose 6 dB at 1 kHz would spoil the level measured next.
    ASSERT_EQ(eq.set_float(1003, 0), ZDSP_OK);
    ASSERT_EQ(eq.set_blob(k_state_blob, entry(0, 6, 1000, 2)), ZDSP_OK);
    EXPECT_NEAR(level_db(1000), -3.01, 0.05);
    // 258 is 256 + 2, the nested form of the first filter's frequency, which is 100 in the flat
    // form. The refused 514 is 2 * 256 + 2.
    ASSERT_EQ(eq.set_float(258, 5000), ZDSP_OK);
    EXPECT_NEAR(level_db(5000), -3.01, 0.05);

    for (const int address : {99, 514, 1004, 1100})
        EXPECT_EQ(eq.set_float(address, 1), ZDSP_ERR_CHANNELS) << address;
}

TEST_F(Brontaeq, OrdersAboveEightAreDesignedAsEight) {
    const auto response = [&](char order) {
        for (char index = 0; index < 10; ++index)
            EXPECT_EQ(eq.set_blob(k_state_blob, entry(index, 6, 8000, order)), ZDSP_OK);
        // Preparing makes each response start from the same cleared state, without a fade from the
        // previous design, so that they can be compared exactly.
        eq.prepare();
        return eq.run({impulse(256), impulse(256)});
    };
    EXPECT_EQ(response(100), response(8));
    // Guards the line above: without it, a module that ignored the order would pass.
    EXPECT_NE(response(6), response(8));
}

TEST_F(Brontaeq, SkipsForeignEntriesAndRefusesOtherVersions) {
    const std::string before = eq.blob(k_state_blob);
    const std::string change = entry(0, 6, 1000, 2);
    EXPECT_EQ(eq.set_blob(k_state_blob, entry(12, 6, 1000, 2)), ZDSP_OK);
    // The bytes 827d are the key of field 2000, a version message. A 1 in its first field gives
    // status 6, in its second 7. The valid change stands before it, so the version must be judged
    // before anything is applied.
    EXPECT_EQ(eq.set_blob(k_state_blob, change + from_hex("827d 02 0801")), 6);
    EXPECT_EQ(eq.set_blob(k_state_blob, change + from_hex("827d 02 1001")), 7);
    EXPECT_EQ(eq.set_blob(k_state_blob, change + std::string(629 - change.size(), '\0')), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(eq.blob(k_state_blob), before);

    EXPECT_EQ(eq.set_blob(k_state_blob, change + from_hex("827d 02 1805 0000")), ZDSP_OK); // 0.0.5, padded
    EXPECT_NE(eq.blob(k_state_blob), before);
    // The state held here is far shorter; room is demanded for the largest one.
    EXPECT_EQ(eq.read_status(k_state_blob, 627), ZDSP_ERR_BUFFER_TOO_SMALL);
}

TEST(BrontaeqStaticInit, KeepsWithinTheLimitsThatItWasLaidOutFor) {
    const zdsp_static_parameters_common common{1, 1, 128};
    const auto init = [&](void* memory, const std::string& blob) {
        return zdsp_brontaeq_init_static(memory, &common, blob.data(),
                                         static_cast<std::uint32_t>(blob.size()));
    };
    // The blob 08 02 asks for two filters, and the memory is sized for just those.
    test_module eq(zdsp_brontaeq_get_memory_size_static(&common, "\x08\x02", 2),
                   [&](void* memory) { return init(memory, "\x08\x02"); });
    EXPECT_EQ(init(eq.get(), "\x08\x0b"), ZDSP_ERR_CHANNELS);
    // This varint is 2^64 - 1, which would turn into -1 if cut to a signed int. The next blob ends
    // after the key, without a value.
    EXPECT_EQ(init(eq.get(), from_hex("08 ffffffffffffffffff01")), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(init(eq.get(), "\x08"), ZDSP_ERR_CODEC);

    // The refused initializations ran on this live module, so its two entries also show that they
    // left it intact.
    EXPECT_EQ(eq.blob(k_state_blob), from_hex("0a021200 0a0408011200"));
    EXPECT_EQ(eq.set_float(300, 1000), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(eq.prepare(48000, 2, 2), ZDSP_ERR_CHANNELS);

    eq.set_blob(k_enable_blob, word(1));
    Channels audio{Signal(129)};
    std::vector<float*> channels = pointers(audio);
    zdsp_io_buffer io = make_io_buffer(channels.data(), 1, 129);
    EXPECT_EQ(eq.ops().process(eq.get(), &io), ZDSP_ERR_CHANNELS);
}

/// An entry of a state message: a filter at 1 kHz with this gain, by default of q 1 and order 2.
std::string gain_entry(char index, char type, float gain_db, float q = 1.0f, char order = 2) {
    // Filter bytes number 2 + 5 + 5 + 5 + 2 + 2 = 21; the entry adds 4 for the index and the
    // filter's own key and length. Both lengths must stay below 128 to fit one byte.
    const std::string filter = std::string("\x08") + type + "\x15" + word(1000.0f) + "\x1d" + word(gain_db) +
                               "\x25" + word(q) + "\x28" + order + from_hex("3001");
    return std::string("\x0a") + static_cast<char>(filter.size() + 4) + "\x08" + index + "\x12" +
           static_cast<char>(filter.size()) + filter;
}

TEST_F(Brontaeq, GainsBeyondThoseOfTuningsAreDesignedAtTheirEnd) {
    // Ten sections of 119 dB are each within float's range, but together far beyond it.
    const double most = std::pow(10.0, 10 * 25 / 20.0);
    const Signal tone = sine(2048, 1000, 48000);
    const auto peak_of = [&] {
        const Channels output = eq.run({tone, tone});
        double peak = 0;
        // std::max would pass over a NaN, so values that are not finite count as infinite and fail
        // the bound.
        for (const float value : output[0])
            peak = std::isfinite(value) ? std::max(peak, std::abs(double{value})) : HUGE_VAL;
        return peak;
    };
    for (const char type : {2, 3, 7}) { // peak, low shelf, gain
        std::string state;
        for (char index = 0; index < 10; ++index)
            state += gain_entry(index, type, 119.0f);
        ASSERT_EQ(eq.set_blob(k_state_blob, state), ZDSP_OK);
        EXPECT_LT(peak_of(), 1.1 * most) << int{type};
        EXPECT_NE(eq.blob(k_state_blob).find("\x1d" + word(119.0f)), std::string::npos); // as asked
    }
    // The loop ended with plain gains, now past their fade: ten times 25 dB is 250 dB, a factor of
    // 3.2e12.
    EXPECT_NEAR(peak_of() / most, 1.0, 1e-3);

    for (int filter = 1; filter <= 10; ++filter)
        ASSERT_EQ(eq.set_float(filter * 100 + 1, -1e30f), ZDSP_OK);
    // Discards the block run that holds the fade, whose start is still at the old, huge gain.
    peak_of();
    EXPECT_NEAR(peak_of() * most, 1.0, 1e-3);
}

TEST_F(Brontaeq, FiltersWhosePeaksTogetherExceedTheSeriesBoundPlayFlat) {
    // Each low-pass of q 30 and order 8 resonates with 4 x 29.5 dB, and the first section adds 25 dB.
    const Signal tone = sine(2048, 1000, 48000);
    // Ten filters at q 30 would peak at about 1430 dB. At q 3 it is 10 * (25 + 4 * 9.54) = 632 dB,
    // which float could still hold, but which is refused as well.
    for (const float q : {30.0f, 3.0f}) {
        std::string state;
        for (char index = 0; index < 10; ++index)
            state += gain_entry(index, 0, 25.0f, q, 8);
        ASSERT_EQ(eq.set_blob(k_state_blob, state), ZDSP_OK);
        eq.run({tone, tone});
        const Channels output = eq.run({tone, tone});
        EXPECT_EQ(output[0], tone) << q;
        EXPECT_EQ(output[1], tone) << q;
    }
    std::string one = gain_entry(0, 0, 25.0f, 30.0f, 8);
    for (char index = 1; index < 10; ++index)
        one += gain_entry(index, 7, 0.0f);
    ASSERT_EQ(eq.set_blob(k_state_blob, one), ZDSP_OK);
    // At q 30 and 1 kHz a section rings with a time constant of about 458 samples, and four follow
    // one another, so the tone must be long before its level settles.
    const Signal long_tone = sine(16384, 1000, 48000);
    const double level_db = toDb(amplitudeAt(tail(eq.run({long_tone, long_tone})[0], 2048), 1000, 48000));
    EXPECT_NEAR(level_db, 25 + 4 * 29.54, 0.1);
}

} // namespace
} // namespace zdsp::brontaeq
