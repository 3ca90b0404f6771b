/*
 * Checks the equalizer module by its measured response and by the time its gains take to change.
 * Expected responses come from reference biquads multiplied together, with the compensation for
 * boosts worked out in the fixture. Two rules run through the tests: gains changed before the
 * first block apply at once, while later changes glide by 60 dB a second, which is 0.32 dB for a
 * block of 256 samples at 48000 Hz. A new band layout waits for the next prepare. A response can
 * be measured only after enough blocks have run for the glide to end.
 */
#include "zdsp/modules/eq/eq.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/modules/module_contract.h"

#include <cmath>
#include <functional>

namespace zdsp::eq {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

// The gains lie end to end without tags, so seven bands take 28 bytes.
std::string gains_blob(const std::vector<float>& gains) {
    std::string bytes;
    for (const float gain : gains)
        bytes += word(gain);
    return bytes;
}

// Unlike the gains, each frequency has a tag byte before it.
std::string bands_blob(const std::vector<float>& frequencies) {
    std::string bytes;
    for (const float frequency : frequencies)
        bytes += "\x15" + word(frequency);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Eq, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_eq_get_memory_size(),
                             .init = zdsp_eq_init,
                             .module_id = 65537,
                             .enable_blob = 52,
                             .set_up =
                                 [](test_module& eq) {
                                     eq.set_blob(53, gains_blob({3, 0, -2, 1, 0, 2, -1}));
                                 },
                         }));

// The weight is the band's share in the compensation for boosts. It does not enter the filter
// itself.
struct reference_band {
    double frequency;
    double q;
    double weight;
};

/// The weights are numpy.interp of the weighting curve.
const std::vector<reference_band> k_default_layout{
    {136, 0.633023, 0.85617},       {165.14285, 0.748549, 0.79583}, {401.06122, 0.748549, 0.52391},
    {974.00586, 0.748549, 0.33109}, {2365.4429, 0.748549, 0.18283}, {5744.647, 0.748549, 0.068727},
    {6975.6426, 0.633023, 0.051268}};

class Eq : public testing::Test {
protected:
    Eq() { eq.set_blob(k_enable_blob, word(1)); }

    Channels run_noise(size_t blocks) { return eq.run(input(blocks)); }
    // The seeds are fixed, so run_noise gets the very samples that a test can call up here again
    // for comparison.
    static Channels input(size_t blocks) {
        return {noise(blocks * 256, 0.5, 1), noise(blocks * 256, 0.5, 2)};
    }

    /// The module must be at rest.
    void expect_response(const std::vector<reference_band>& bands, const std::vector<float>& gains,
                         double rate = 48000) {
        // All gains are lowered by three quarters of the weighted mean boost, in which cuts count
        // as 0. A single boost of 12 dB in band 3 of the default layout gives 0.75 * 12 * 0.331 /
        // 2.81 = 1.06 dB, so that band gets 10.94 and the flat ones -1.06.
        double boosts = 0;
        double weights = 0;
        for (size_t k = 0; k < bands.size(); ++k) {
            boosts += std::max(gains[k], 0.0f) * bands[k].weight;
            weights += bands[k].weight;
        }
        const Channels response = eq.run({impulse(8192), impulse(8192)});
        EXPECT_EQ(response[0], response[1]);
        // Twenty equal ratios lead from 50 to 18000 Hz. The bound of 18001 keeps the last point in
        // despite rounding.
        for (double hz = 50; hz < std::min(18001.0, rate / 2); hz *= std::pow(360.0, 1.0 / 20)) {
            std::complex<double> expected = 1;
            // Bands from half the rate upwards get no filter, yet their weights have been counted
            // above.
            for (size_t k = 0; k < bands.size() && bands[k].frequency < rate / 2; ++k) {
                // The first test wins, so a layout of one band is a low shelf.
                const auto design = k == 0                  ? ReferenceBiquad::lowShelf
                                    : k + 1 == bands.size() ? ReferenceBiquad::highShelf
                                                            : ReferenceBiquad::peaking;
                expected *= design(bands[k].frequency, bands[k].q, gains[k] - 0.75 * boosts / weights, rate)
                                .responseAt(hz, rate);
            }
            EXPECT_NEAR(toDb(std::abs(responseAt(response[0], hz, rate) / expected)), 0.0, 0.05)
                << hz << " Hz";
        }
    }

    test_module eq{zdsp_eq_get_memory_size(), zdsp_eq_init};
};

TEST_F(Eq, GainsGivenBeforeTheFirstPrepareApplyAtOnceWithTheirBoostsCompensated) {
    // Eight gains for seven bands are accepted and the last is dropped, whereas six are refused
    // below. Values are limited to 20 dB either way.
    ASSERT_EQ(eq.set_blob(k_gains_blob, gains_blob({12, -3, 5, -30, 8, -6, 25, 4})), ZDSP_OK);
    eq.prepare();
    const std::vector<float> limited{12, -3, 5, -20, 8, -6, 20};
    EXPECT_EQ(eq.blob(k_gains_blob), gains_blob(limited));
    expect_response(k_default_layout, limited);

    EXPECT_EQ(eq.set_blob(k_gains_blob, gains_blob({1, 2, 3, 4, 5, 6})), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(eq.read_status(k_gains_blob, 27), ZDSP_ERR_CHANNELS);
}

TEST_F(Eq, TwelveDecibelsGlideAwayIn38BlocksAndThenTheFiltersStop) {
    eq.prepare();
    eq.run(Channels(2, Signal(256))); // Changes made before the first block need no glide.
    ASSERT_EQ(eq.set_float(k_index_gains << 8 | 3, 12), ZDSP_OK);
    EXPECT_EQ(eq.set_float(k_index_gains << 8 | 7, 12), ZDSP_ERR_CHANNELS);
    // 12 dB at 0.32 dB a block take 37.5 blocks, so the glide ends within the 38th. Silence keeps
    // the filters at rest for the impulse that follows.
    eq.run(Channels(2, Signal(size_t{38} * 256)));
    expect_response(k_default_layout, {0, 0, 0, 12, 0, 0, 0});

    ASSERT_EQ(eq.set_float(k_enable_blob, 0), ZDSP_OK);
    run_noise(37);
    // The 38th block still holds the last piece of the glide and must differ. From the 39th on the
    // samples pass through bit for bit.
    EXPECT_NE(run_noise(1), input(1));
    EXPECT_EQ(run_noise(1), input(1));
}

TEST_F(Eq, RisesFromFlatWhenSwitchedOnAgainButNotWhenItWasOn) {
    eq.set_blob(k_gains_blob, gains_blob({0, 0, 0, -12, 0, 0, 0}));
    eq.prepare();
    const Signal tone = sine(2560, 974, 48000);
    const auto level_db = [&] { return toDb(peak(tail(eq.run({tone, tone})[0], 64))); };
    EXPECT_NEAR(level_db(), -12, 0.1);
    // Switching on what is already on must not start the glide again.
    eq.set_blob(k_enable_blob, word(1));
    EXPECT_NEAR(level_db(), -12, 0.1);

    eq.set_blob(k_enable_blob, word(0));
    eq.set_blob(k_enable_blob, word(1));
    // The tone lasts ten blocks, so the gain has come 3.2 dB down from flat. Switching off and on
    // counts even though no block ran in between.
    EXPECT_NEAR(level_db(), -10 * 0.32, 0.1);
}

/// Before the first block nothing has been heard, so the gains apply at once; after it, every new stream
/// rises from flat as a switch on does.
TEST_F(Eq, StreamsAfterTheFirstBlockGlideFromFlat) {
    eq.set_blob(k_gains_blob, gains_blob({0, 0, 0, -12, 0, 0, 0}));
    const Signal tone = sine(512, 974, 48000);
    const auto block_db = [&] { return toDb(peak(tail(eq.run({tone, tone})[0], 64))); };
    // A tone of 512 samples is two blocks, hence 0.64 dB.
    const double step_db = 60.0 * 512 / 48000;
    ASSERT_EQ(eq.prepare(), ZDSP_OK);
    // A second prepare before any block changes nothing: the stream still counts as unheard and
    // starts at its full -12 dB.
    ASSERT_EQ(eq.prepare(), ZDSP_OK);
    EXPECT_NEAR(block_db(), -12, 0.1);
    const auto reset = [&] { return eq.ops().reset(eq.get()); };
    struct Start {
        const char* name;
        std::function<zdsp_status()> start;
    };
    for (const auto& [name, start] :
         {Start{"prepare", [&] { return eq.prepare(); }}, Start{"reset", reset}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(start(), ZDSP_OK);
        for (const double level_db : {-step_db, -2 * step_db, -3 * step_db})
            EXPECT_NEAR(block_db(), level_db, 0.1);
        // One second is enough for the whole 12 dB, so the next start in the loop sets out from a
        // settled gain.
        eq.run({sine(48000, 974, 48000), sine(48000, 974, 48000)});
        EXPECT_NEAR(block_db(), -12, 0.1);
    }
}

/// Whichever call changes the gains after the prepare, the first block plays the new ones.
TEST(EqFirstBlock, PlaysTheLatestChangeAtOnce) {
    // The gains before and after the change have opposite signs, so playing the old ones or
    // gliding away from them would show clearly in the level.
    const std::string boost = gains_blob({0, 0, 0, 6, 0, 0, 0});
    const std::string cut = gains_blob({0, 0, 0, -12, 0, 0, 0});
    struct Case {
        const char* name;
        std::string gains_before;
        int enabled_before;
        std::function<zdsp_status(test_module&)> change;
        double level_db;
    };
    for (const auto& [name, gains_before, enabled_before, change, level_db] : {
             Case{"gains", boost, 1, [&](test_module& eq) { return eq.set_blob(k_gains_blob, cut); }, -12},
             Case{"one gain", boost, 1,
                  [](test_module& eq) { return eq.set_float(k_index_gains << 8 | 3, -12); }, -12},
             Case{"switched on by value", cut, 0,
                  [](test_module& eq) { return eq.set_float(k_enable_blob, 1); }, -12},
             Case{"switched off", cut, 1, [](test_module& eq) { return eq.set_blob(k_enable_blob, word(0)); },
                  0},
         }) {
        SCOPED_TRACE(name);
        // A new module for every case, as only the first block after its creation shows the
        // behaviour under test.
        test_module eq{zdsp_eq_get_memory_size(), zdsp_eq_init};
        eq.set_blob(k_enable_blob, word(enabled_before));
        eq.set_blob(k_gains_blob, gains_before);
        ASSERT_EQ(eq.prepare(), ZDSP_OK);
        ASSERT_EQ(change(eq), ZDSP_OK);
        const Signal tone = sine(512, 974, 48000);
        EXPECT_NEAR(toDb(peak(tail(eq.run({tone, tone})[0], 64))), level_db, 0.1);
    }
}

TEST_F(Eq, CustomBandsGetTheirWidthsFromTheirNeighbours) {
    // Worked out in double precision. The last layout ends above half the rate.
    const std::vector<std::vector<reference_band>> layouts{
        {{500, 0.707107, 0.46973}},
        {{300, 0.091342, 0.60595}, {2000, 0.0913003, 0.20875}},
        {{200, 0.707107, 0.73163}, {250, 0.231331, 0.65915}, {4000, 0.12496, 0.10877}},
        {{150, 0.353348, 0.82564},
         {400, 0.48164, 0.52467},
         {1000, 0.548424, 0.32674},
         {5000, 0.555059, 0.082455},
         {12000, 0.559452, 0.019307},
         {23000, 0.229473, 0.0013287}},
    };
    // The shorter layouts use as many of these as they have bands, and the rest are ignored.
    const std::vector<float> gains{6, -4, 9, -7, 5, 8};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.size());
        std::vector<float> frequencies;
        frequencies.reserve(layout.size());
        for (const reference_band& band : layout)
            frequencies.push_back(static_cast<float>(band.frequency));
        ASSERT_EQ(eq.set_blob(k_custom_bands_blob, bands_blob(frequencies)), ZDSP_OK);
        eq.prepare(44100);
        // Given after the prepare, when the new layout is in use and the number of gains is
        // checked against it.
        ASSERT_EQ(eq.set_blob(k_gains_blob, gains_blob(gains)), ZDSP_OK);
        // Thirty blocks at 44100 Hz leave room for 60 * 30 * 256 / 44100 = 10.4 dB of glide.
        eq.run(Channels(2, Signal(size_t{30} * 256)));
        expect_response(layout, gains, 44100);
    }
}

TEST_F(Eq, CustomBandsWaitForPrepareAndMustAscend) {
    const std::vector<float> gains{1, 2, 3, 4, 5, 6, 7};
    eq.set_blob(k_gains_blob, gains_blob(gains));
    eq.prepare();
    ASSERT_EQ(eq.set_blob(k_custom_bands_blob, bands_blob({200, 3000})), ZDSP_OK);
    // The new bands are stored but not in use, so the response is still that of the seven default
    // ones.
    expect_response(k_default_layout, gains);

    // Zero, a repeated frequency, infinity and NaN are refused. The layout that is waiting must
    // survive this, as its 200 Hz band is still expected at the end.
    for (const std::vector<float>& bad :
         {std::vector<float>{0, 1, 2}, {5, 5, 6}, {1, 2, INFINITY}, {1, NAN, 3}})
        EXPECT_EQ(eq.set_blob(k_custom_bands_blob, bands_blob(bad)), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(eq.set_blob(k_custom_bands_blob, bands_blob(std::vector<float>(15, 1))), ZDSP_ERR_CODEC);
    EXPECT_EQ(eq.set_blob(k_custom_bands_blob, bands_blob(std::vector<float>(29, 1))), ZDSP_ERR_CHANNELS);
    // 100 Hz would put the second band below the first, at 200. A single value has to keep the
    // order just as a whole layout does.
    EXPECT_EQ(eq.set_float(k_index_frequencies << 8 | 1, 100), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(eq.set_float(k_index_frequencies << 8 | 1, 4000), ZDSP_OK);

    eq.prepare();
    eq.run(Channels(2, Signal(size_t{10} * 256)));
    expect_response({{200, 0.0578446, 0.73163}, {4000, 0.0578346, 0.10877}}, gains);
}

TEST_F(Eq, CustomBandsKeepTheGainsGivenWhileTheyWait) {
    eq.prepare();
    ASSERT_EQ(eq.set_blob(k_custom_bands_blob, bands_blob({50, 100, 200, 400, 800, 1600, 3200, 6400, 12800})),
              ZDSP_OK);
    // Nine gains fit the waiting layout although only seven bands are playing. Index 8 is
    // therefore valid and index 9 is not.
    ASSERT_EQ(eq.set_blob(k_gains_blob, gains_blob({1, 2, 3, 4, 5, 6, 7, 8, 9})), ZDSP_OK);
    EXPECT_EQ(eq.set_float(k_index_gains << 8 | 8, -9), ZDSP_OK);
    EXPECT_EQ(eq.set_float(k_index_gains << 8 | 9, 1), ZDSP_ERR_CHANNELS);
    eq.prepare();
    EXPECT_EQ(eq.blob(k_gains_blob), gains_blob({1, 2, 3, 4, 5, 6, 7, 8, -9}));
}

TEST(EqStaticInit, LaysOutTheChannelsAskedForAndRefusesTooFewBands) {
    const zdsp_static_parameters_common common{3, 3, 256};
    // Runs on raw memory, so the same call can create the module and later try other settings on
    // it.
    const auto init = [&](void* memory, const std::string& blob) {
        return zdsp_eq_init_static(memory, &common, blob.data(), static_cast<std::uint32_t>(blob.size()));
    };
    // The second byte is the number of bands to make room for. Seven is accepted here and six is
    // refused.
    test_module eq(zdsp_eq_get_memory_size_static(&common, "\x08\x07", 2),
                   [&](void* memory) { return init(memory, "\x08\x07"); });
    // The refused calls work on the memory of the live module and must leave it intact, because
    // the rest of the test goes on using it.
    EXPECT_EQ(init(eq.get(), "\x08\x06"), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(init(eq.get(), "\x08"), ZDSP_ERR_CODEC);
    // Both limits come from the static settings: eight bands exceed the seven asked for, and four
    // channels the three.
    EXPECT_EQ(eq.set_blob(k_custom_bands_blob, bands_blob({1, 2, 3, 4, 5, 6, 7, 8})), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(eq.prepare(48000, 4, 4), ZDSP_ERR_CHANNELS);

    eq.set_blob(k_enable_blob, word(1));
    eq.set_blob(k_gains_blob, gains_blob({6}));
    ASSERT_EQ(eq.prepare(48000, 3, 3), ZDSP_OK);
    const Channels output = eq.run(Channels(3, noise(512)));
    EXPECT_GT(maxError(output[0], noise(512)), 0.01);
    // The third channel must be filtered like the first, which shows that the layout has state for
    // it.
    EXPECT_LT(maxError(output[2], output[0]), 1e-5);
}

} // namespace
} // namespace zdsp::eq
