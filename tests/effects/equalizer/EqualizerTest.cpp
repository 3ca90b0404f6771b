/*
 * Checks a multiband equalizer against a reference cascade of biquads, and its exported C
 * functions for their results and error codes. Level changes do not take effect at once: the gains
 * glide at 60 dB per second, about 1.28 dB per engine block at 48 kHz. Tests therefore either
 * render enough blocks to let the gains settle or follow the glide block by block. In a constant
 * signal the low shelf shows its full level, which is why many checks read just the last sample of
 * a block.
 */
#include "effects/equalizer/EqualizerProcessor.h"
#include "tests/support/Parameters.h"
#include "tests/support/Reference.h"
#include "tests/support/host/TestHost.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using namespace zelvo::test;

constexpr size_t kBlock = TestHost::kEngineBlock;

// The assets are one preset that does not parse and one whose name contains a space and a dot; the
// export tests rely on both, in this order.
TestHost start(const std::string& attributes, int rate = 48000) {
    TestHost host({.types = {"Equalizer"},
                   .preset = "<Equalizer " + attributes + "/>",
                   .assets = {{"Equalizer/Broken.xml", "<a><b"},
                              {"Equalizer/Jazz Club.v2.xml", "<E nbands='3'><G 0='4' 6='-2' 7='5'/></E>"}}});
    host.prepare(rate);
    return host;
}

Channels silence(size_t blocks) {
    return {Signal(blocks * kBlock), Signal(blocks * kBlock)};
}

// Builds the expected filters: a low shelf, peaking bands and a high shelf. Band centres start at
// 68 Hz and grow by the factor 1 + width, so 7 bands over 10 octaves put band 1 at 68 * 2.43 = 165
// Hz. They stop at 20 kHz or 0.45 times the rate, whichever is lower. The low shelf sits at twice
// the first centre and the high shelf at half the last one. The 0.5 and 0.1 in the Q formulas are
// part of the expected sound.
std::vector<ReferenceBiquad> cookbook(const std::vector<double>& gainsDb, double octaves, double rate) {
    const double width = octaves / static_cast<double>(gainsDb.size());
    const double peakingQ = std::exp2(width / 2) / (std::exp2(width) - 0.5);
    const double shelfQ = std::exp2(width / 2) / (std::exp2(width) - 0.1);
    std::vector<ReferenceBiquad> bands{ReferenceBiquad::lowShelf(136, shelfQ, gainsDb[0], rate)};
    for (size_t band = 1; band < gainsDb.size(); ++band) {
        const double hz = std::min({68 * std::pow(1 + width, band), 20000.0, 0.45 * rate});
        bands.push_back(band + 1 < gainsDb.size()
                            ? ReferenceBiquad::peaking(hz, peakingQ, gainsDb[band], rate)
                            : ReferenceBiquad::highShelf(hz / 2, shelfQ, gainsDb[band], rate));
    }
    return bands;
}

TEST(Equalizer, SettlesOnTheCookbookCascade) {
    struct Case {
        bool normalize;
        int octaves, rate;
        std::vector<double> gainsDb, designedDb;
    };
    // With normalization, the mean is taken off first: {2, 4, 0, 0, 0} has a mean of 1.2 and
    // becomes {0.8, 2.8, -1.2, -1.2, -1.2}. In the other normalized case the mean is 0, but the 9
    // dB levels shrink to 6 and all bands drop by this offset.
    const double offset = 1.548254;
    const std::vector<double> zigzag{4, -10, 6, -3, 10, -7, 2};
    const std::vector<double> twelve{1, -2, 3, -4, 5, -6, 7, -8, 3, -3, 2, -5};
    for (const Case& test :
         std::vector<Case>{{false, 10, 48000, zigzag, zigzag},
                           {false, 9, 44100, twelve, twelve},
                           {true,
                            10,
                            44100,
                            {9, 0, 0, -9, 0, 0, 0},
                            {6 - offset, -offset, -offset, -6 - offset, -offset, -offset, -offset}},
                           {true, 10, 48000, {2, 4, 0, 0, 0}, {0.8, 2.8, -1.2, -1.2, -1.2}}}) {
        SCOPED_TRACE(testing::PrintToString(test.gainsDb));
        TestHost host = start(test.normalize ? "" : "normalizeGain='0'", test.rate);
        setParam(host.processor(), "nbands", static_cast<double>(test.gainsDb.size()));
        setParam(host.processor(), "nOctaves", test.octaves);
        for (size_t band = 0; band < test.gainsDb.size(); ++band)
            Zelvo_MultiBandEQ_setLevel(host.handle(), static_cast<int>(band),
                                       static_cast<float>(test.gainsDb[band]));
        // Nine blocks allow a glide of more than 11 dB, enough for the largest level of 10.
        // Silence also leaves the filters empty, so the reference can start from zero.
        host.render(silence(9));

        // The impulse yields the frequency response, and the noise checks the samples themselves.
        const Channels input{impulse(8 * kBlock), noise(8 * kBlock, 0.5)};
        const Channels output = host.render(input);
        const auto bands = cookbook(test.designedDb, test.octaves, test.rate);
        EXPECT_LT(maxError(output[1], filter(input[1], bands)), 2e-4);
        for (double hz = 20; hz < 20000; hz *= 1.5) {
            double expectedDb = 0;
            for (const ReferenceBiquad& band : bands)
                expectedDb += toDb(std::abs(band.responseAt(hz, test.rate)));
            EXPECT_NEAR(toDb(std::abs(responseAt(output[0], hz, test.rate))), expectedDb, 0.02) << hz;
        }
    }
}

TEST(Equalizer, GlidesUpAndBackDownAroundASwitch) {
    TestHost host = start("normalizeGain='0'");
    const Channels steady(2, Signal(kBlock, 0.25f));
    // Each expected level renders one more block, so the length of a list is also the time that
    // passes.
    const auto expectShelf = [&](std::initializer_list<double> levelsDb) {
        for (const double levelDb : levelsDb)
            EXPECT_NEAR(toDb(host.render(steady)[0].back() / 0.25), levelDb, 0.02);
    };
    Zelvo_MultiBandEQ_setLevel(host.handle(), 0, 6);
    expectShelf({1.28, 2.56, 3.84, 5.12, 6, 6});
    Zelvo_MultiBandEQ_setEnable(host.handle(), 0);
    expectShelf({4.72, 3.44, 2.16, 0.88, 0});
    // Once the glide has reached flat, the disabled equalizer must return the input bit for bit.
    EXPECT_EQ(host.render(steady), steady);
    Zelvo_MultiBandEQ_setEnable(host.handle(), 1);
    expectShelf({1.28, 2.56});

    // No gain moves after this reset, and yet the boost must go.
    Zelvo_MultiBandEQ_zeroAllBands(host.handle());
    Zelvo_reset(host.handle());
    expectShelf({0});
}

/// A glide from flat is never louder than the input, so a stream may start with one, even when a preset has
/// just replaced a boost.
TEST(Equalizer, EveryStreamGlidesFromFlatToItsLevels) {
    const Channels steady(2, Signal(kBlock, 0.25f));
    const double stepDb = 60.0 * kBlock / 48000;
    enum class When { beforePrepare, afterPrepare, presetAfterPrepare, atReset };
    // In each case the stream must head for -6 dB from flat, although the preset first loaded asks
    // for +6. A leftover of that boost would raise the first block instead of lowering it by 1.28
    // dB.
    for (const When when :
         {When::beforePrepare, When::afterPrepare, When::presetAfterPrepare, When::atReset}) {
        SCOPED_TRACE(static_cast<int>(when));
        TestHost host(
            {.types = {"Equalizer"},
             .preset = "<Equalizer normalizeGain='0'><BandGains 0='6'/></Equalizer>",
             .otherPresets = {{"Cut", "<Equalizer normalizeGain='0'><BandGains 0='-6'/></Equalizer>"}}});
        if (when == When::beforePrepare)
            Zelvo_MultiBandEQ_setLevel(host.handle(), 0, -6);
        host.prepare();
        if (when == When::afterPrepare)
            Zelvo_MultiBandEQ_setLevel(host.handle(), 0, -6);
        if (when == When::presetAfterPrepare)
            host.loadPreset("Cut");
        if (when == When::atReset) {
            Zelvo_MultiBandEQ_setLevel(host.handle(), 0, -6);
            // Five blocks complete the glide to -6, so the reset below has a settled cut to return
            // from.
            host.render(Channels(2, Signal(5 * kBlock, 0.25f)));
            EXPECT_NEAR(toDb(host.render(steady)[0].back() / 0.25), -6, 0.02);
            Zelvo_reset(host.handle());
        }
        // The low shelf's gain at 0 Hz is its level.
        for (const double levelDb : {-stepDb, -2 * stepDb, -3 * stepDb, -4 * stepDb, -6.0, -6.0})
            EXPECT_NEAR(toDb(host.render(steady)[0].back() / 0.25), levelDb, 0.02);
    }
}

TEST(Equalizer, LaysOutTheBandsThatAPresetDoesNotCarry) {
    TestHost host = start("nbands='10'");
    // Band 1 keeps the spacing of seven bands, 68 * (1 + 10/7) = 165. Bands 7 to 9 follow the
    // spacing of ten, which doubles each time: 8704, 17408, then 34816 limited to 20000. Band 10
    // is past the last band and reads 20.
    for (const auto& [band, expected] :
         {std::pair{1, 165U}, {7, 8704U}, {8, 17408U}, {9, 20000U}, {10, 20U}}) {
        unsigned hz = 0;
        EXPECT_EQ(Zelvo_MultiBandEQ_getBandCenterFrequency(host.handle(), band, &hz), ZELVO_OK);
        EXPECT_EQ(hz, expected) << band;
    }
    EXPECT_EQ(saveXml(host.processor()).getChildByName("BandGains")->getNumAttributes(), 7);
    for (const auto& [index, text] : {std::pair{0, "On"}, {2, "10"}, {4, "68"}, {6, "0.00"}, {27, "165.14"}})
        EXPECT_EQ(host.processor().getParameterText(index).toStdString(), text);
}

// Calls an export that returns its result through a last pointer argument, and expects it to
// succeed.
template <class Value, class... Arguments>
Value get(auto function, ZelvoObj* handle, Arguments... arguments) {
    Value value{};
    EXPECT_EQ(function(handle, arguments..., &value), ZELVO_OK);
    return value;
}

TEST(MultiBandEqExports, ListAndLoadPresets) {
    TestHost host = start("");
    ZelvoObj* handle = host.handle();
    // The preset that does not parse is counted and keeps index 0, which only loading it refuses.
    EXPECT_EQ(get<int>(Zelvo_MultiBandEQ_getNumberOfPresets, handle), 2);
    char name[16] = "untouched";
    EXPECT_EQ(Zelvo_MultiBandEQ_enumPresets(handle, 2, name, 16), ZELVO_ERROR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(Zelvo_MultiBandEQ_enumPresets(handle, 1, name, 0), ZELVO_ERROR_BUFFER_TOO_SMALL);
    // Without a buffer the call merely tells whether the index exists. None of the calls so far
    // may write to the name.
    EXPECT_EQ(Zelvo_MultiBandEQ_enumPresets(handle, 1, nullptr, 16), ZELVO_OK);
    EXPECT_STREQ(name, "untouched");
    // Five bytes hold four characters and the terminator, so the name is cut short and the call
    // still succeeds.
    EXPECT_EQ(Zelvo_MultiBandEQ_enumPresets(handle, 1, name, 5), ZELVO_OK);
    EXPECT_STREQ(name, "Jazz");
    EXPECT_THAT(host.processor().getPresetListAsEnum("L").toStdString(),
                testing::HasSubstr("_L_JazzClubv2 = 1"));

    EXPECT_EQ(Zelvo_MultiBandEQ_loadPreset(handle, 1), ZELVO_OK);
    for (const int unusable : {-1, 0, 2})
        EXPECT_EQ(Zelvo_MultiBandEQ_loadPreset(handle, unusable), ZELVO_ERROR_INDEX_OUT_OF_RANGE);
    // The refused loads leave the preset loaded before them in place.
    EXPECT_EQ(get<int>(Zelvo_MultiBandEQ_getLoadedPreset, handle), 1);
    // The file's nbands='3' does not change the count, and its level for band 7, beyond the seven
    // bands in use, is dropped.
    EXPECT_EQ(get<int>(Zelvo_MultiBandEQ_getNumberOfBands, handle), 7);
    for (const auto& [band, levelDb] : {std::pair{0, 4.0f}, {6, -2.0f}, {7, 0.0f}})
        EXPECT_EQ(get<float>(Zelvo_MultiBandEQ_getLevel, handle, band), levelDb);
    // Normalization is on by default and lowers the 4 dB of band 0 to about 2.97. Six blocks are
    // more than the glide needs.
    EXPECT_NEAR(toDb(host.render(Channels(2, Signal(6 * kBlock, 1.0f)))[0].back()), 4 * (1 - 0.25804234),
                0.02);

    // Changing any level by hand means that the sound is no longer the preset's, so the index
    // becomes -1.
    Zelvo_MultiBandEQ_setLevel(handle, 3, 1);
    EXPECT_EQ(get<int>(Zelvo_MultiBandEQ_getLoadedPreset, handle), -1);
}

TEST(MultiBandEqExports, LimitLevelsAndRefuseWhatIsNotThere) {
    TestHost host = start("isEnabled='0'");
    ZelvoObj* handle = host.handle();
    EXPECT_EQ(get<int>(Zelvo_MultiBandEQ_getEnable, handle), 0);
    EXPECT_EQ(get<float>(Zelvo_MultiBandEQ_getMinLevel, handle), -10);
    EXPECT_EQ(get<float>(Zelvo_MultiBandEQ_getMaxLevel, handle), 10);
    // Band 19 is the highest that can be set, even with fewer bands in use. Infinity is limited
    // like any large level, whereas NaN is refused below.
    for (const auto& [asked, stored] : {std::pair{25.0f, 10.0f}, {-INFINITY, -10.0f}, {5.0f, 5.0f}}) {
        EXPECT_EQ(Zelvo_MultiBandEQ_setLevel(handle, 19, asked), ZELVO_OK);
        EXPECT_EQ(get<float>(Zelvo_MultiBandEQ_getLevel, handle, 19), stored);
    }
    EXPECT_EQ(Zelvo_MultiBandEQ_zeroAllBands(handle), ZELVO_OK);
    EXPECT_EQ(get<float>(Zelvo_MultiBandEQ_getLevel, handle, 19), 0);

    float level = 99;
    const TestHost without({.types = {"VolumeCtrl"}});
    EXPECT_EQ(Zelvo_MultiBandEQ_setLevel(handle, 0, NAN), ZELVO_ERROR_PARAMETER);
    EXPECT_EQ(Zelvo_MultiBandEQ_setLevel(handle, 20, 1), ZELVO_ERROR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(Zelvo_MultiBandEQ_getLevel(handle, -1, &level), ZELVO_ERROR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(Zelvo_MultiBandEQ_getLevel(without.handle(), 0, &level), ZELVO_ERROR_NOT_AVAILABLE);
    EXPECT_EQ(Zelvo_MultiBandEQ_getLevel(nullptr, 0, &level), ZELVO_ERROR_INVALID_HANDLE);
    // The missing result pointer is reported ahead of the invalid handle.
    EXPECT_EQ(Zelvo_MultiBandEQ_getEnable(nullptr, nullptr), ZELVO_ERROR_PARAMETER);
    // The failed calls must leave the caller's variable alone.
    EXPECT_EQ(level, 99);
}

} // namespace
