/*
 * Exercises the exports that control a living instance: presets, volume, enabling, meta
 * parameters, and saving and restoring its state. Most tests build a host around a fake processor
 * whose onPreset hook counts, forbids or breaks the applying of a preset, then read the result
 * back through the exports. The common rule is that a refused call leaves the earlier value in
 * place. State travels as a binary blob, which the tests build by hand to damage it at chosen
 * places.
 */
#include "tests/api/FakeTuning.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <limits>

namespace {

using namespace zelvo::test;

// Starts from -1, so a failed read is not mistaken for preset 0.
int loadedPreset(const TestHost& host) {
    int index = -1;
    EXPECT_EQ(Zelvo_getLoadedPreset(host.handle(), &index), ZELVO_OK);
    return index;
}

int restore(const TestHost& host, const std::string& blob) {
    return Zelvo_setStateInformation(host.handle(), blob.data(), static_cast<int>(blob.size()));
}

// Lays out a state blob: four fixed bytes, the length of the text in four bytes with the lowest
// first, the text, and a zero that the length does not count. A text of 300 bytes gives 2C 01 00
// 00. Passing a length makes the header disagree with the text.
std::string blobOf(const std::string& text, std::optional<uint32_t> length = {}) {
    std::string blob = "\x56\x43\x32\x21";
    for (int shift = 0; shift < 32; shift += 8)
        blob += static_cast<char>(length.value_or(text.size()) >> shift);
    return blob + text + '\0';
}

TEST(ControlExports, PresetsAreCountedInNameOrder) {
    const TestHost host(fakeTuning());
    int index = -1;
    // Names are matched by case: "Last" is not found, "last" is preset 2. With three presets, 3 is
    // the first index past the end.
    EXPECT_EQ(Zelvo_getPresetIndexFromName(host.handle(), "Last", &index), ZELVO_ERROR_NOT_AVAILABLE);
    EXPECT_EQ(Zelvo_getPresetIndexFromName(host.handle(), nullptr, &index), ZELVO_ERROR_PARAMETER);
    EXPECT_EQ(Zelvo_getPresetIndexFromName(host.handle(), "last", &index), ZELVO_OK);
    EXPECT_EQ(index, 2);

    EXPECT_EQ(Zelvo_loadPreset(host.handle(), 2), ZELVO_OK);
    EXPECT_EQ(Zelvo_loadPreset(host.handle(), 3), ZELVO_ERROR_PARAMETER);
    EXPECT_EQ(Zelvo_loadPreset(host.handle(), -1), ZELVO_ERROR_PARAMETER);
    EXPECT_EQ(loadedPreset(host), 2);
}

TEST(ControlExports, APresetThatAProcessorRefusesIsNotReportedAsLoaded) {
    const TestHost host(fakeTuning());
    host.processor<FakeProcessor>().onPreset = throwBroken;
    const LogCapture log;
    EXPECT_EQ(Zelvo_loadPreset(host.handle(), 1), ZELVO_ERROR_FAILED);
    // Preparing applies the loaded preset again, so it fails as well. All three routes meet the
    // same exception, and the index must stay 0 even where the call named preset 1.
    EXPECT_EQ(Zelvo_prepareToPlay(host.handle(), 48000, 2, 1, 1, 1, 1), ZELVO_ERROR_FAILED);
    EXPECT_EQ(restore(host, blobOf("<s loadedPresetIndex='1'/>")), ZELVO_ERROR_FAILED);
    EXPECT_EQ(loadedPreset(host), 0);
    EXPECT_TRUE(log.contains(kLogError, "broken"));
}

TEST(ControlExports, VolumeIsFlooredAndMustBeANumber) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const TestHost host(fakeTuning());
    // The rows depend on their order: NaN and plus infinity are refused, so they expect the 10
    // that the row before them stored. Minus infinity is accepted and floored like 0. The level is
    // 20 times the decimal logarithm, so the floor of 0.0001 reads as -80 dB.
    const struct {
        float volume;
        int result;
        float stored;
        float levelDb;
    } cases[] = {{0.0f, 0, 0.0001f, -80.0f},       {10.0f, 0, 10.0f, 20.0f},
                 {std::nanf(""), 2, 10.0f, 20.0f}, {kInfinity, 2, 10.0f, 20.0f},
                 {-kInfinity, 0, 0.0001f, -80.0f}, {0.001f, 0, 0.001f, -60.0f}};
    for (const auto& [volume, result, stored, levelDb] : cases) {
        float read = 0;
        EXPECT_EQ(Zelvo_setVolume(host.handle(), volume), result) << volume;
        EXPECT_EQ(Zelvo_getVolume(host.handle(), &read), ZELVO_OK);
        EXPECT_EQ(read, stored);
        EXPECT_FLOAT_EQ(host.processor().getVolumeLevel(), levelDb);
    }
    EXPECT_FALSE(host.processor().isActive());
}

TEST(ControlExports, EnableReachesTheProcessors) {
    const TestHost host(fakeTuning());
    // A value other than 0 and 1 is stored as 1: 5 reads back as 1.
    for (const auto& [enable, expected] : {std::pair{0, 0}, {5, 1}}) {
        int read = -1;
        EXPECT_EQ(Zelvo_setEnable(host.handle(), enable), ZELVO_OK);
        EXPECT_EQ(Zelvo_getEnable(host.handle(), &read), ZELVO_OK);
        EXPECT_EQ(read, expected);
        EXPECT_EQ(host.processor().isActive(), expected == 1);
    }
    EXPECT_EQ(Zelvo_getEnable(host.handle(), nullptr), ZELVO_ERROR_PARAMETER);
}

TEST(ControlExports, MetaParametersTakeValuesFromMinusOneToOne) {
    // Meta parameter 1 to parameter 1 of module 7, through the single point (0, 0).
    Tuning tuning = fakeTuning();
    tuning.otherXml = "<MetaParameterSettings mappings='CggIARAHGAEiAA=='/>";
    const TestHost host(tuning);
    EXPECT_EQ(Zelvo_setParameter(host.handle(), 1, -1.0f), ZELVO_OK);
    EXPECT_EQ(Zelvo_setParameter(host.handle(), 1, 1.5f), ZELVO_ERROR_FAILED);
    EXPECT_EQ(Zelvo_setParameter(host.handle(), 1, std::nanf("")), ZELVO_ERROR_FAILED);
    // A value within the range still fails where the tuning maps no meta parameter. The temporary
    // host lives until the call has returned, so its handle is valid throughout.
    EXPECT_EQ(Zelvo_setParameter(TestHost(fakeTuning()).handle(), 1, 0.0f), ZELVO_ERROR_FAILED);
}

TEST(StateExports, TheBlobNamesThePresetAndHoldsTheProcessors) {
    TestHost host(fakeTuning());
    host.loadPreset("last");
    std::string state = host.state();
    const std::string uuid = host.processor().getUuid().toString().toStdString();
    EXPECT_EQ(state, blobOf("<ZelvoStateInfo loadedPresetIndex=\"2\"><Fake uuid=\"" + uuid +
                            "\"/></ZelvoStateInfo>"));
    // The size must match exactly: a buffer that is one byte too large is refused with the same
    // code as one that is too small.
    for (const int excess : {-1, 1})
        EXPECT_EQ(
            Zelvo_getStateInformation(host.handle(), state.data(), static_cast<int>(state.size()) + excess),
            ZELVO_ERROR_BUFFER_TOO_SMALL);

    // Moves away from preset 2 first, so that finding it afterwards proves that the blob brought
    // it back.
    host.loadPreset("Main");
    EXPECT_EQ(restore(host, state), ZELVO_OK);
    EXPECT_EQ(loadedPreset(host), 2);

    int loads = 0;
    host.processor<FakeProcessor>().onPreset = [&] { ++loads; };
    EXPECT_EQ(restore(host, blobOf("<AnyRoot/>")), ZELVO_OK);
    EXPECT_EQ(loads, 1) << "without an index, the loaded preset is applied again";
    // An index of -1 counts as no index: the loaded preset is applied once more. The name of the
    // root element does not matter either.
    EXPECT_EQ(restore(host, blobOf("<s loadedPresetIndex='-1'/>")), ZELVO_OK);
    EXPECT_EQ(loads, 2);
}

TEST(StateExports, DamagedBlobsChangeNothing) {
    const TestHost host(fakeTuning());
    host.processor<FakeProcessor>().onPreset = [] { ADD_FAILURE() << "a preset was applied"; };
    const std::string good = "<s loadedPresetIndex='1'/>";
    // So many open tags that a parser which recurses for each level could exhaust the stack.
    const std::string nested = juce::String::repeatedString("<a>", 100000).toStdString();
    const LogCapture log;
    const auto withIndex = [](const std::string& index) {
        return blobOf("<s loadedPresetIndex='" + index + "'/>");
    };
    // The first rows spoil the frame: a header without text, a wrong first byte, a length of 0,
    // one that cuts the text after 10 bytes, and a blob shorter than its length says. The greatest
    // lengths would wrap if the header were added in 32 bits: 8 + 0xFFFFFFFF gives 7, which would
    // seem to fit.
    for (const std::string& blob :
         {blobOf(good).substr(0, 8), "X" + blobOf(good).substr(1), blobOf(good, 0), blobOf(good, 10),
          blobOf(good).substr(0, 20), blobOf("\xff\xfe<"), blobOf(nested),
          // A length beyond the text, though the text that is there parses.
          blobOf(good, good.size() + 2), blobOf(good, 100000), blobOf(good, 0x7fffffff), blobOf(good, ~0U),
          // Only decimal digits name a preset; these would otherwise read as preset 0 or 1.
          withIndex("abc"), withIndex(""), withIndex("4294967296"), withIndex("4294967297"), withIndex("1x"),
          withIndex(" 1"), withIndex("+1"), withIndex("1.0")})
        EXPECT_EQ(restore(host, blob), ZELVO_ERROR_FAILED) << blob.substr(0, 40);
    EXPECT_EQ(Zelvo_setStateInformation(host.handle(), good.data(), -1), ZELVO_ERROR_FAILED);
    EXPECT_EQ(Zelvo_setStateInformation(host.handle(), nullptr, 0), ZELVO_ERROR_PARAMETER);
    // Checked before the next loop, because damage up to here is refused silently, while a
    // well-formed index that names no preset is logged as an exception.
    EXPECT_TRUE(log.messages().empty());

    for (const std::string index : {"3", "-2"}) {
        EXPECT_EQ(restore(host, blobOf("<s loadedPresetIndex='" + index + "'/>")), ZELVO_ERROR_FAILED);
        EXPECT_TRUE(log.contains(kLogError, "): Failed (exception): bad preset index: " + index));
    }
    EXPECT_EQ(loadedPreset(host), 0);
}

TEST(StateExports, NeedAPreset) {
    loadConfigurations("<Configuration name='Bare'><Processors/></Configuration>");
    ZelvoObj* handle = nullptr;
    ASSERT_EQ(Zelvo_create(&handle, 0), ZELVO_OK);
    // A value that the exports would not give by chance, to show that a failed call does not write
    // its result.
    int untouched = 7;
    EXPECT_EQ(Zelvo_getLoadedPreset(handle, &untouched), ZELVO_ERROR_FAILED);
    EXPECT_EQ(Zelvo_getStateInformationSize(handle, &untouched), ZELVO_ERROR_FAILED);
    EXPECT_EQ(untouched, 7);
    Zelvo_destroy(handle);
}

} // namespace
