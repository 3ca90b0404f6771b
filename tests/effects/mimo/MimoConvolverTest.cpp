/*
 * Checks the convolver against direct convolution and follows its filters through slot changes,
 * preset loads and a second thread. The helpers write filter files and presets as XML; the host
 * reads them from memory, and most later tests use one-tap filters, so that the output level alone
 * tells which file is in force. A preset names a file per slot, activePreset picks the slot, and
 * an overall gain and a gain per slot multiply the result.
 */
#include "effects/mimo/MIMOConvolverProcessor.h"

#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/dsp/convolution/ConvolverTestTools.h"
#include "tests/effects/FilterFileTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Parameters.h"
#include "tests/support/Reference.h"
#include "tests/support/host/TestHost.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

using namespace zelvo::test;

constexpr int kBlock = TestHost::kEngineBlock;

/// For 48 kHz only, with a lag of 72 samples.
std::string filterFile(const MimoFilterMatrix& matrix) {
    std::string xml = "<Zelvo><MetaData/><MIMO Compound='1' SmoothLag_ms='1.5'" +
                      attribute("OutChannelCount", matrix.size()) +
                      attribute("InChannelCount", matrix[0].size()) + ">";
    // The matrix is indexed by output, then input, while the file numbers its channels from 1.
    // There has to be at least one output, because the input count is taken from the first row.
    for (size_t output = 0; output < matrix.size(); ++output) {
        xml += "<OutChannel" + attribute("Number", output + 1) + ">";
        for (size_t input = 0; input < matrix[output].size(); ++input)
            xml += "<InChannel" + attribute("Number", input + 1) + "><Coefficients Fs='48000'>" +
                   firElement(matrix[output][input]) + "</Coefficients></InChannel>";
        xml += "</OutChannel>";
    }
    return xml + "</MIMO></Zelvo>";
}

std::string preset(const std::string& attributes, const std::string& files) {
    return "<MIMOConvolver " + attributes + "><loadedPreset " + files + "/></MIMOConvolver>";
}

/// Its files take the first input to the first output, with the gain that they are named after.
Tuning gainFiles(const std::string& mainPreset) {
    return {.types = {"MIMOConvolver"},
            .preset = mainPreset,
            .assets = {{"two", filterFile({{{2}}})},
                       {"three", filterFile({{{3}}})},
                       {"other", "<Other/>"},
                       {"broken", filterFile({{{NAN}}})}}};
}

float settledGain(TestHost& host) {
    // Two blocks, because the filtered signal comes out one block late; the last frame then shows
    // the filter in force.
    return host.render(Channels(2, Signal(2 * kBlock, 1.0f)))[0].back();
}

TEST(MimoConvolver, MatchesDirectConvolutionTimesBothGains) {
    // The lengths lie on and just past the block size, where splitting a filter into blocks could
    // go wrong. The empty path must add nothing.
    const MimoFilterMatrix matrix{{randomTaps(1, 1), randomTaps(3 * kBlock, 2)},
                                  {randomTaps(kBlock + 1, 3), randomTaps(kBlock, 4)},
                                  {{}, randomTaps(100, 5)}};
    // Only the gain of the active slot counts: 0.25 * 2 = 0.5, and the 9 of slot 0 must not be
    // heard.
    TestHost host({.types = {"MIMOConvolver"},
                   .preset = "<MIMOConvolver activePreset='2' dspGain='0.25'><loadedPreset 2='file'/>"
                             "<dspGains 0='9' 2='2'/></MIMOConvolver>",
                   .assets = {{"file", filterFile(matrix)}},
                   .outputChannels = 3});
    host.prepare();
    // The host adds one block to the processor's own 1096 frames, of which 72 are the lag given in
    // the file.
    EXPECT_EQ(host.latency(), kBlock + 1096);
    EXPECT_EQ(host.processor().getParameterText(2), "-12.04 dB");
    EXPECT_EQ(host.processor().getParameterText(5), "6.02 dB");

    const Channels input{noise(5 * kBlock), noise(5 * kBlock, 1.0, 2)};
    const Channels output = host.render(input);
    for (size_t channel = 0; channel < matrix.size(); ++channel) {
        std::vector<double> expected = convolve(input[0], matrix[channel][0], kBlock);
        addTo(expected, convolve(input[1], matrix[channel][1], kBlock));
        for (double& sample : expected)
            sample *= 0.5;
        EXPECT_LT(maxError(output[channel], expected), kConvolutionTolerance * peak(output[channel]));
    }
}

TEST(MimoConvolver, WithoutFiltersTheInputsPassAndTheOtherChannelsAreSilent) {
    // Switched on, the gain is 2 * 4 = 8 even without filters for the rate, and the lag stays: 1.5
    // ms at 44.1 kHz is 66 frames. Switched off, the slot gain and the lag go and only dspGain's 2
    // is left.
    const struct {
        int rate;
        bool enabled;
        float gain;
        int latency;
    } cases[] = {{44100, true, 8, 66}, {48000, false, 2, 0}, {88200, true, 8, 66}}; // At the processing rate.
    for (const auto& [rate, enabled, gain, latency] : cases) {
        TestHost host(gainFiles("<MIMOConvolver dspGain='2'><loadedPreset 0='three'/><dspGains 0='4'/>"
                                "</MIMOConvolver>"));
        // The filters are in force at 48 kHz first, so preparing for another rate has to drop
        // them.
        host.prepare(48000, 1);
        host.prepare(rate, 1);
        EXPECT_EQ(Zelvo_MIMOConvolver_setEnable(host.handle(), enabled), ZELVO_OK);
        EXPECT_EQ(host.latency(), kBlock + latency);

        Channels samples{{1}, {1}};
        // The buffer refers to `samples`, which therefore receives the output in place. A block of
        // a single frame shows that the passed input is not held back by a block.
        juce::AudioBuffer<float> buffer(pointers(samples).data(), 2, 1);
        juce::MidiBuffer midi;
        host.processor().processBlock(buffer, midi);
        EXPECT_EQ(samples, (Channels{{gain}, {0}}));
    }
}

TEST(MimoConvolver, ChangesSlotAtTheNextBlockWithoutAGapOrAnAllocation) {
    TestHost host(gainFiles(preset("", "0='two' 1='three'")));
    host.prepare();
    settledGain(host);
    PluginParameters::Param& slot = paramAt(host.processor(), "activePreset");
    for (const auto& [index, before, after] : {std::tuple{1.0f, 2, 3}, {0.0f, 3, 2}, {1.0f, 2, 3}}) {
        const AllocationCounter allocations;
        // The parameter takes a normalized value, so slot 1 is sent as 1/3. The count is read
        // before rendering, since building the input allocates too.
        slot.setValueFromUi(index / 3);
        EXPECT_EQ(allocations.count(), 0);
        const Signal output = host.render(Channels(2, Signal(2 * kBlock, 1.0f)))[0];
        // The change shows at the first frame of the second block at full level: the new filter
        // already works on the input of the block before.
        EXPECT_NEAR(output[kBlock - 1], before, 1e-5);
        EXPECT_NEAR(output[kBlock], after, 1e-5);
    }
}

TEST(MimoConvolver, ASlotKeepsItsFilterUntilAnotherFilterFileIsNamed) {
    // A slot that is not named, or whose file is missing or no filter file, keeps its gain of 2 or
    // 3. A file with unusable taps empties the slot instead, and the input passes with gain 1.
    const struct {
        std::string preset;
        float gain;
        const char* error;
    } cases[] = {
        {preset("", "0='three'"), 3, nullptr},
        {preset("", ""), 2, nullptr},
        {"<MIMOConvolver activePreset='1'/>", 3, nullptr},
        {preset("", "0='missing'"), 2, nullptr},
        {preset("", "0='other'"), 2, "Failed to load filter! (Zelvo xml tag missing!)"},
        {preset("", "0='broken'"), 1, "Failed to load filter! (Filter taps are out of range!)"},
    };
    for (const auto& [next, gain, error] : cases)
        for (const bool preloaded : {true, false}) {
            const LogCapture log;
            Tuning tuning = gainFiles(preset("", "0='two' 1='three'"));
            tuning.otherPresets["Next"] = next;
            TestHost host(tuning);
            host.prepare();
            // Both ways of loading, with the filters prepared ahead and straight into the
            // processor, must end the same.
            if (preloaded)
                host.loadPreset("Next");
            else
                loadXml(host.processor(), next);
            EXPECT_NEAR(settledGain(host), gain, 1e-5) << next;
            EXPECT_EQ(log.contains(kLogError, error != nullptr ? error : ""), error != nullptr) << next;
        }
}

TEST(MimoConvolver, APreloadedPresetNeedsNeitherItsFileNorATransform) {
    ZelvoPluginProcessorMemoryAssets assets;
    assets.writeText("file", filterFile({{{2}}}));
    MIMOConvolverProcessor processor(&assets, true);
    processor.setPlayConfigDetails(2, 2, 48000, kBlock);
    processor.prepareToPlay(48000, kBlock);

    const auto values = juce::parseXML(preset("", "0='file'"));
    // The file is read and transformed here, for the given rate and channel counts. What is left
    // for handover() and the applying of the values must not allocate, and the latency then shows
    // that the filter has arrived.
    const auto handover = processor.preloadPreset({values.get(), 48000, 2, 2});
    processor.readFromXml(values.get(), true, PluginParameters::XmlMode::state);
    const AllocationCounter allocations;
    handover();
    processor.applyLoadedValuesNotifying(true, true, true);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(processor.getLatencySamples(), 1096);
}

TEST(MimoConvolverThreaded, EndsOnTheLastFileThatAnotherThreadLoaded) {
    Tuning tuning = gainFiles(preset("", "0='two'"));
    tuning.otherPresets["Next"] = preset("activePreset='1'", "0='two' 1='three'");
    TestHost host(tuning);
    host.prepare();
    std::thread loading([&] {
        for (const char* name : {"Next", "Main", "Next"})
            host.loadPreset(name);
    });
    // While the other thread loads, the last frame may come from either preset, but never from a
    // mixture or a gap. Only after join() is the outcome certain: "Next" came last, so slot 1 with
    // gain 3.
    for (int turn = 0; turn < 10; ++turn)
        EXPECT_THAT(settledGain(host),
                    testing::AnyOf(testing::FloatNear(2, 1e-5f), testing::FloatNear(3, 1e-5f)));
    loading.join();
    EXPECT_NEAR(settledGain(host), 3, 1e-5);
}

TEST(MimoConvolver, ItsFunctionLogsWhyItRefuses) {
    const TestHost without({.types = {"Delay"}});
    const LogCapture log;
    EXPECT_EQ(Zelvo_MIMOConvolver_setEnable(nullptr, 1), ZELVO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(Zelvo_MIMOConvolver_setEnable(without.handle(), 1), ZELVO_ERROR_NOT_AVAILABLE);
    EXPECT_TRUE(log.contains(kLogError, "[10]:invalid handle"));
    EXPECT_TRUE(log.contains(kLogError, "[6]:error: not available"));
}

} // namespace
