/*
 * Tests the BrontaEQ stage in its cascade and FIR modes against reference filters computed in
 * double precision. `loadFir` selects a mode and designs 128 taps, `playedFir` reads them back
 * through an impulse, and `gainDbAt` measures a tone after the crossfade. Other tests cover
 * external files, designs prepared before a preset is applied, and gains too high to be played. In
 * those cases the filters must go flat until a fitting design arrives.
 */
#include "effects/brontavox/eq/BrontaEQProcessor.h"

#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/effects/brontavox/stages/BankTesting.h"
#include "tests/effects/brontavox/stages/StageTesting.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Reference.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

using namespace zelvo::test;
using std::numbers::pi;

constexpr double kRate = 48000;
constexpr int kConvolutionBlock = 256;
constexpr int kFirLength = 128;
// `referenceFilters` describes these same two filters, so both have to change together.
constexpr char kFilters[] = "<bqs><Filter enabled='1' type='6' fcHz='5000' order='2'/>"
                            "<Filter:2 enabled='1' type='7' fcHz='500' order='2'/></bqs>";

std::vector<ReferenceBiquad> referenceFilters() {
    return {ReferenceBiquad::lowPass(5000, std::sqrt(0.5), kRate),
            ReferenceBiquad::highPass(500, std::sqrt(0.5), kRate)};
}

/// For `kFirLength`, the halves of a Hann window of 65 points, 33 each.
std::vector<double> tapered(std::vector<double> taps, bool fadeIn) {
    // The fade-in starts at exactly 0 for k = 0 and reaches about 0.9994 at k = 32. The fade-out
    // runs from there down to about 0.0023 at the last tap, so that tap is small but not zero.
    const auto hann = [](int k) { return 0.5 - 0.5 * std::cos(2 * pi * k / 65); };
    for (int k = 0; k < 33; ++k) {
        taps[k] *= fadeIn ? hann(k) : 1.0;
        taps[kFirLength - 33 + k] *= hann(32 + k);
    }
    return taps;
}

class BrontaEQ : public testing::Test {
protected:
    BrontaEQ() { prepareStage(eq, 2); }

    void loadFir(int mode, const juce::String& filters = kFilters) {
        loadSettings(eq, "firLength='128' procMode='" + juce::String(mode) + "'", filters);
    }

    Signal playedFir(size_t length = kFirLength) {
        // The reset clears the sound of earlier calls, which would otherwise overlap the impulse
        // response.
        eq.reset();
        const Signal output = runStage(eq, Channels(2, impulse(kStageBlock)))[1];
        // Skips the delay of the block convolution, so that the first sample returned is tap 0.
        // The convolution block plus `length` must fit into one stage block.
        return {output.begin() + kConvolutionBlock,
                output.begin() + kConvolutionBlock + static_cast<int>(length)};
    }

    /// Once the crossfade to the latest design is over.
    double gainDbAt(double frequencyHz) {
        const Signal output = runStage(eq, Channels(2, sine(6 * kStageBlock, frequencyHz, kRate)))[1];
        return toDb(amplitudeAt(tail(output, 4 * kStageBlock), frequencyHz, kRate));
    }

    // Declared before `eq`, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse.
    ZelvoPluginProcessorMemoryAssets assets;
    BrontaEQProcessor eq{&assets, true, 10};
};

TEST_F(BrontaEQ, TheCascadesFollowTheVolumeAndMappings) {
    loadSettings(
        eq, "gaindB='-3' minDriveLeveldB='-40' maxDriveLeveldB='0' minDrive='0'",
        "<bqs><Filter:2 enabled='1' fcHz='1000' gaindB='12' driveEnable='1' driveInvert='0'/></bqs>");
    // At the loudest volume the drive is 1, so 12 dB less the overall 3 dB remain.
    EXPECT_NEAR(gainDbAt(1000), 9.0, 0.01);
    eq.setVolumeLevel(-20.0f);
    // -20 dB is halfway between -40 and 0, so the drive is 0.5 and the filter gives 6 dB.
    EXPECT_NEAR(gainDbAt(1000), 3.0, 0.01);

    ASSERT_EQ(eq.getModuleParameters().size(), 10U);
    const ModuleParameter& second = eq.getModuleParameters()[1];
    EXPECT_EQ(second.id, 200);
    EXPECT_EQ(second.name, "bqs_Filter:2_gaindB");
    EXPECT_TRUE(eq.applyModuleParameter(second, -8.0f));
    // The mapped gain is driven too: -8 * 0.5 - 3 = -7.
    EXPECT_NEAR(gainDbAt(1000), -7.0, 0.01);
    EXPECT_EQ(eq.getLatencySamples(), 0);
}

TEST_F(BrontaEQ, TheZeroPhaseFirIsTheInverseTransformOfTheMagnitude) {
    constexpr int kPoints = 4096;
    constexpr int kCentre = kFirLength / 2 - 1;
    const auto sections = referenceFilters();
    std::vector<double> expected(kFirLength);
    // Sums the magnitude over 4096 frequencies as cosines around tap 63. Without a phase term the
    // result is symmetric about that tap. The loop ends at tap 126, so tap 127 stays 0.
    for (int bin = 0; bin < kPoints; ++bin) {
        const double frequency = kRate * bin / kPoints;
        const double magnitude =
            std::abs(sections[0].responseAt(frequency, kRate) * sections[1].responseAt(frequency, kRate));
        for (int k = 0; k <= 2 * kCentre; ++k)
            expected[k] += magnitude * std::cos(2 * pi * bin * (k - kCentre) / kPoints) / kPoints;
    }

    loadFir(1);
    // The centre tap is what delays the sound, so the latency is 256 + 63 = 319.
    EXPECT_EQ(eq.getLatencySamples(), kConvolutionBlock + kCentre);
    EXPECT_LT(maxError(playedFir(), tapered(expected, true)), 1e-4);
}

TEST_F(BrontaEQ, TheTruncatedFirIsTheFadedImpulseResponseAndCanBeKept) {
    const auto expected = tapered(filter(impulse(kFirLength), referenceFilters()), false);
    loadFir(2);
    EXPECT_LT(maxError(playedFir(), expected), 1e-4);

    // Mode 5 keeps the taps of the last design, although neither of its filters is enabled.
    loadFir(5, "<bqs><Filter/><Filter:2/></bqs>");
    EXPECT_EQ(eq.getLatencySamples(), kConvolutionBlock);
    EXPECT_LT(maxError(playedFir(), expected), 1e-4);

    loadSettings(eq, "procMode='5' isEnabled='0' gaindB='6'");
    const Channels input(2, noise(kStageBlock));
    // When switched off, the stage must return the input bit for bit, without its 6 dB of gain.
    EXPECT_EQ(runStage(eq, input), input);
    EXPECT_EQ(eq.getLatencySamples(), 0);
    EXPECT_EQ(eq.getParameterText(1), "Off");
}

TEST_F(BrontaEQ, InTheCentredFirAReversedAllPassUndoesItsTwin) {
    loadFir(4, "<bqs><Filter enabled='1' type='10' fcHz='2000'/><Filter:2 enabled='1' type='11' "
               "fcHz='2000'/></bqs>");
    EXPECT_EQ(eq.getLatencySamples(), kConvolutionBlock + kFirLength / 2);
    // An all-pass has a gain of 1 at each frequency and only shifts phase. The reversed twin
    // shifts it back, which leaves a single tap of 1.
    EXPECT_LT(maxError(playedFir(), impulse(kFirLength, kFirLength / 2 - 1)), 1e-5);
}

TEST_F(BrontaEQ, PlaysAPreloadedExternalFirOfAnyLength) {
    const Signal taps = noise(9, 0.5);
    assets.writeText("fir", bankText({{bankFilter(taps, FilterPhaseType::MixedPhase, 3)}}));
    // The file is removed before the preset is applied, so the taps must come from the preload.
    loadPreloaded(eq, "<e procMode='3' externalFIRPath='fir'/>", [&] { assets.remove("fir"); });
    EXPECT_EQ(eq.getFirLoadStatus(), "OK");
    // The file states its delay as 3, and that is what counts, not half of its nine taps.
    EXPECT_EQ(eq.getLatencySamples(), kConvolutionBlock + 3);
    EXPECT_LT(maxError(playedFir(taps.size()), taps), 1e-5);
    EXPECT_EQ(saveXml(eq).getIntAttribute("firLength"), 9);

    // The length that the file left behind is too short for a design.
    setParam(eq, "procMode", 4);
    prepareStage(eq, 2);
    // Half the length is reported in this mode, so 32 means that 64 taps were designed in place of
    // the nine.
    EXPECT_EQ(eq.getLatencySamples(), kConvolutionBlock + 32);
}

TEST_F(BrontaEQ, AnExternalFirThatFailsGivesSilenceAndSaysWhy) {
    // Each faulty file below differs from this one in a single respect, so the status points to
    // one cause.
    const FilterBankFilter good = bankFilter({1.0f}, FilterPhaseType::MixedPhase, 3);
    const std::pair<juce::String, const char*> cases[] = {
        {"", "No such file"},
        {"<Other/>", "Not a valid Zelvo file"},
        {bankText({{good}}).replace("ParallelFIR", "Serial"), "Not a parallel FIR filter"},
        {bankText({{good}, {good}}), "Not a 1-channel FIR filter "},
        {bankText({{bankFilter({1.0f}, FilterPhaseType::LinearPhase, 3)}}),
         "No mixed-phase FIR for current fs "},
        {bankText({{good}}).replace("NbrOfTaps=\"1", "NbrOfTaps=\"-1"), "Could not restore from XML"},
        {bankText({{bankFilter({}, FilterPhaseType::MixedPhase, 3)}}), "Failed to load coeffs"}};
    for (const auto& [text, status] : cases) {
        const LogCapture log;
        assets.writeText("fir", text);
        loadSettings(eq, "procMode='3' externalFIRPath='fir'");
        EXPECT_EQ(eq.getFirLoadStatus(), status);
        EXPECT_TRUE(log.contains(kLogError, status));
        // A failed load still reports the convolution block, but no filter delay.
        EXPECT_EQ(eq.getLatencySamples(), kConvolutionBlock);
        EXPECT_EQ(peak(playedFir()), 0.0);
    }
}

TEST_F(BrontaEQ, APreloadedDesignIsOnlySwappedInEvenWhenCascadesKeepTheirCoefficients) {
    const auto allocationsUnderTheLock = [&](int mode, const juce::String& filters) {
        std::optional<AllocationCounter> allocations;
        loadPreloaded(eq, "<e firLength='128' procMode='" + juce::String(mode) + "'>" + filters + "</e>",
                      [&] { allocations.emplace(); });
        return allocations->count();
    };
    const auto expected = tapered(filter(impulse(kFirLength), referenceFilters()), false);
    // Starts from cascades that hold the coefficients of `kFilters`, which the second set of
    // filters must keep.
    loadFir(0);
    for (const char* filters :
         {kFilters, "<bqs><Filter enabled='1' type='5'/><Filter:2 enabled='1' type='12'/></bqs>"}) {
        const long withADesign = allocationsUnderTheLock(2, filters);
        EXPECT_LT(maxError(playedFir(), expected), 1e-4) << filters;
        // Applying a finished design may not allocate more than applying a preset without one.
        EXPECT_EQ(withADesign, allocationsUnderTheLock(0, filters)) << filters;
    }
}

TEST_F(BrontaEQ, APreloadedDesignUsesTheCascadesThatThePresetLeavesOutAndTheLatestVolume) {
    const juce::String preset = "<e procMode='2' minDriveLeveldB='-40' maxDriveLeveldB='0' minDrive='0'/>";
    loadSettings(eq, "", "<bqs><Filter enabled='1' fcHz='1000' gaindB='12' driveEnable='1'/></bqs>");
    eq.setVolumeLevel(-10.0f);
    loadPreloaded(eq, preset, [] {});
    // The drive is inverted here: -10 dB lies three quarters up the range, which leaves 0.25 * 12
    // = 3 dB.
    EXPECT_NEAR(gainDbAt(1000), 3.0, 0.01);
    // The volume changes after the design was made, so the design has to be brought up to date:
    // 0.75 * 12 = 9 dB.
    loadPreloaded(eq, preset, [&] { eq.setVolumeLevel(-30.0f); });
    EXPECT_NEAR(gainDbAt(1000), 9.0, 0.01);
}

/// Ten filters alike, each within the ranges of its parameters.
std::string tenFilters(const std::string& attributes) {
    std::string filters = "<bqs>";
    for (int k = 1; k <= 10; ++k)
        filters += "<Filter" + (k == 1 ? std::string() : ":" + std::to_string(k)) + " enabled='1' " +
                   attributes + "/>";
    return filters + "</bqs>";
}

double peakOrInfinity(const Signal& samples) {
    double most = 0;
    for (const float sample : samples)
        most = std::isfinite(sample) ? std::max(most, std::abs(double{sample})) : HUGE_VAL;
    return most;
}

TEST(BrontaEQThroughTheHost, FiltersThatTogetherGainBeyondTheSeriesBoundPlayFlatUntilADesignFits) {
    // Each filter repeats its section four times: 144 dB, or a resonance of q 20 to the fourth power.
    const std::string beyond[] = {tenFilters("type='2' fcHz='1000' gaindB='36' Q='1' order='8'"),
                                  tenFilters("type='0' fcHz='1000' Q='20' order='8'")};
    const std::string fitting = tenFilters("type='2' fcHz='1000' gaindB='6' Q='1' order='2'");
    const Signal tone = sine(8 * TestHost::kEngineBlock, 1000, kRate);
    // These modes use the filters of the preset. Mode 3 reads a file and mode 5 keeps old taps.
    for (const int mode : {0, 1, 2, 4})
        for (const std::string& filters : beyond) {
            const std::string eq = "<BrontaEQ gaindB='12' procMode='" + std::to_string(mode) + "'>";
            TestHost host({.types = {"BrontaEQ"},
                           .preset = eq + filters + "</BrontaEQ>",
                           .otherPresets = {{"Fits", eq + fitting + "</BrontaEQ>"}}});
            host.prepare();
            // Only the overall 12 dB remain, which takes a tone of amplitude 1 to about 3.98.
            EXPECT_NEAR(peakOrInfinity(host.render({tone, tone})[0]), std::pow(10.0, 12 / 20.0), 1e-3)
                << "mode " << mode << ", " << filters.substr(5, 60);

            host.loadPreset("Fits");
            const Signal played = host.render({tone, tone})[0];
            // Ten filters of 6 dB and the overall 12 dB make 72 dB.
            EXPECT_NEAR(toDb(amplitudeAt(tail(played, 2 * TestHost::kEngineBlock), 1000, kRate)), 72.0, 0.05)
                << mode;
        }
}

TEST_F(BrontaEQ, ADriveThatTakesTheFiltersBeyondTheSeriesBoundPlaysFlat) {
    // At the loudest the drive is 1 and the ten filters ask for 1440 dB; at -36 dB it is 0.1, and 144 dB.
    loadSettings(eq, "minDriveLeveldB='-40' maxDriveLeveldB='0' minDrive='0'",
                 juce::String(tenFilters("type='2' fcHz='1000' gaindB='36' order='8' driveEnable='1' "
                                         "driveInvert='0'")));
    EXPECT_NEAR(gainDbAt(1000), 0.0, 0.01);
    eq.setVolumeLevel(-36.0f);
    EXPECT_NEAR(gainDbAt(1000), 144.0, 0.05);
    eq.setVolumeLevel(-10.0f);
    // The drive is 0.75 here and would ask for 1080 dB, so the filters go flat again after having
    // played.
    EXPECT_NEAR(gainDbAt(1000), 0.0, 0.01);
}

} // namespace
