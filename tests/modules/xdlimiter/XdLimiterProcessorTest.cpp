/*
 * Checks how parameter changes reach the xdlimiter module. Three tests drive a processor, directly
 * or inside a test host, and look at its state blob, enable blob, latency or rendered sound. The
 * last one leaves the processor out and binds a parameter tree to a plain record, which it encodes
 * and decodes after each edit to see which submessages are present.
 */
#include "modules/xdlimiter/XdLimiterProcessor.h"

#include "modules/base/StateCodec.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gmock/gmock.h>

namespace zelvo::test {
namespace {

using namespace std::string_literals;

constexpr int kEnableBlob = 1002;
constexpr int kStateBlob = 1003;

// Channel 0 brings a model of its own and channel 1 does not. The later edit on channel 1 makes
// the state change again, and channel 0's bytes must still hold the preset's model afterwards.
TEST(XdLimiterProcessor, APresetsModelOutlastsOtherChangesAndSetsTheLimitedLevel) {
    TestHost host({.types = {"xdlimiter_dsp"}, .preset = R"(
        <xdlimiter_dsp><state><Channels>
          <channel_0 MaxExcursiondB="-12"><ExcursionModel>
            <ShelvingApproximation type="7" gaindb="4"/><PeakApproximation enabled="false" fchz="9000"/>
          </ExcursionModel></channel_0>
          <channel_1 MaxExcursiondB="-12"/>
        </Channels></state></xdlimiter_dsp>)"});
    host.prepare();
    auto& processor = host.processor<xdlimiter_dspProcessor>();
    setParam(processor, "state/Channels/channel_1/OutputGaindB", -6);
    EXPECT_EQ(host.latency(), TestHost::kEngineBlock + 1064);

    // From protoc --encode, given:
    //   excursion_model {
    //     shelving_approximation { type: gain fchz: 1950 gaindb: 4 q: 0.8 order: 2 enabled: true }
    //     peak_approximation { type: peak fchz: 8000 gaindb: 5 q: 2 order: 2 } }
    //   max_excursion_db: -12
    EXPECT_THAT(
        moduleBlob(processor, kStateBlob),
        testing::HasSubstr("\xca\x3e\x2e\xca\x3e\x15\x08\x07\x15\x00\xc0\xf3\x44\x1d\x00\x00\x80\x40\x25"
                           "\xcd\xcc\x4c\x3f\x28\x02\x30\x01\xd2\x3e\x13\x08\x02\x15\x00\x00\xfa\x45\x1d"
                           "\x00\x00\xa0\x40\x25\x00\x00\x00\x40\x28\x02\xad\x3f\x00\x00\x40\xc1"s));

    // The second channel keeps the built-in model, which is flat at this frequency.
    const Channels output = host.render(Channels(2, sine(96000, 60, 48000, 0.5)));
    // The sine peaks at 0.5, about -6 dB, so both channels are over their limit of -12. On channel
    // 0 the model adds 4 dB to what is limited, which leaves -16 dB at the output. On channel 1
    // the output gain of -6 follows the limit and gives -18 dB. Looking at the last 4800 samples
    // alone, six periods of 60 Hz, leaves out the start.
    EXPECT_NEAR(toDb(peak(tail(output[0], 4800))), -12 - 4, 0.1);
    EXPECT_NEAR(toDb(peak(tail(output[1], 4800))), -12 - 6, 0.1);
}

// Three separate ways of switching off are applied together, and the module has to stay enabled
// through all of them. Only clearing alwaysEnabled lets them take effect, and then the latency
// drops to zero as well.
TEST(XdLimiterProcessor, ProtectsWhateverTheSwitchesSayUntilThatIsTurnedOff) {
    xdlimiter_dspProcessor processor(nullptr, true);
    processor.prepareToPlay(48000, 1024);
    loadSettings(processor, "enabled='false'");
    processor.setGloballyEnabled(false);
    processor.setVolumeLevel(-80);
    EXPECT_TRUE(isModuleEnabled(processor, kEnableBlob));

    setParam(processor, "alwaysEnabled", 0);
    EXPECT_FALSE(isModuleEnabled(processor, kEnableBlob));
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

TEST(XdLimiterProcessor, MappingsAndFilterChangesReachTheModule) {
    xdlimiter_dspProcessor processor(nullptr, true);
    ASSERT_EQ(processor.getModuleParameters().size(), 1U);
    EXPECT_EQ(processor.getModuleParameters()[0].name, "Stereo link enable");
    // Reads the blob afresh on every call. If it can't be decoded, the empty record makes the
    // expectations below fail, with no access to a missing value.
    const auto moduleRecord = [&] {
        const std::string bytes = moduleBlob(processor, kStateBlob);
        return zdsp::decode<zdsp_xdlimiter_state>(zdsp::make_blob_view(bytes.data(), bytes.size()))
            .value_or(zdsp_xdlimiter_state{});
    };

    EXPECT_TRUE(processor.applyModuleParameter({1, ""}, 1.0f));
    EXPECT_TRUE(moduleRecord().stereo_link);
    setParam(processor, "state/Channels/channel_1/ExcursionModel/PeakApproximation/gaindb", 12.5);
    EXPECT_EQ(moduleRecord().channel_settings[1].excursion_model.peak_approximation.gaindb, 12.5f);
}

// In the record a submessage is encoded only while its has_ flag is set, so writing a value alone
// would not send it.
TEST(XdLimiterParameters, AModelEditIsPushedWhereTheModuleReportedNoModel) {
    // All has_ flags start out false here, as for a module that reported two channels without a
    // model.
    zdsp_xdlimiter_state record{.channel_settings_count = 2};
    xdlimiter::parameters::State state("state", record);
    const GroupHost host(state);
    const auto pushed = [&] {
        const std::string bytes = zdsp::encodeRecord(zdsp_xdlimiter_state_fields, &record).value();
        return zdsp::decode<zdsp_xdlimiter_state>(zdsp::Bytes(bytes)).value();
    };

    // An edit outside the model must not mark the model as present, or its zeros would be sent
    // along.
    setParam(state, "Channels/channel_1/OutputGaindB", -6);
    EXPECT_FALSE(pushed().channel_settings[1].has_excursion_model);

    setParam(state, "Channels/channel_1/ExcursionModel/PeakApproximation/gaindb", 12.5);
    const zdsp_xdlimiter_state afterEdit = pushed();
    EXPECT_FALSE(afterEdit.channel_settings[0].has_excursion_model);
    const zdsp_xdlimiter_channel_state& edited = afterEdit.channel_settings[1];
    EXPECT_TRUE(edited.has_excursion_model);
    // Only the part that was edited is marked, together with the model around it.
    EXPECT_FALSE(edited.excursion_model.has_shelving_approximation);
    EXPECT_TRUE(edited.excursion_model.has_peak_approximation);
    EXPECT_EQ(edited.excursion_model.peak_approximation.gaindb, 12.5f);
    EXPECT_EQ(edited.output_gain_db, -6.0f);

    // The same from the other side: the shelving part appears, and the peak part stays away.
    setParam(state, "Channels/channel_0/ExcursionModel/ShelvingApproximation/q", 0.7);
    const zdsp_xdlimiter_channel_state first = pushed().channel_settings[0];
    EXPECT_TRUE(first.has_excursion_model && first.excursion_model.has_shelving_approximation);
    EXPECT_FALSE(first.excursion_model.has_peak_approximation);
}

} // namespace
} // namespace zelvo::test
