/*
 * Tests a ten-filter equaliser in two ways: a host renders an impulse whose response is compared
 * with reference biquads, and a bare processor's state is read back from the module and checked
 * field by field. Between them the tests cover saved XML, presets, a mapped meta parameter, edits
 * by id and a whole applied state. Reading goes through filterOf, which decodes the module's own
 * blob and not the processor's record.
 */
#include "modules/brontaeq/BrontaEqModuleProcessor.h"

#include "support/Base64.h"
#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Mappings.h"
#include "tests/support/Parameters.h"
#include "tests/support/Reference.h"
#include "tests/support/host/Examples.h"

#include <zdsp_brontaeq.pb.h>

#include <numbers>

namespace zelvo::test {
namespace {

constexpr double kRate = 48000;

zdsp::iir_filter::parameters filterOf(const zdsp::Processor& processor, int index) {
    return moduleState<zdsp::brontaeq::state>(processor, 911).peq_filter(index).filter();
}

// The sections are in series, so their responses multiply, and an empty list stands for a flat 0
// dB. The 31 points are evenly spaced in log frequency from 50 Hz to 50 * 360 = 18000 Hz.
void expectResponse(TestHost& host, const std::vector<ReferenceBiquad>& sections) {
    host.render(Channels(2, Signal(TestHost::kEngineBlock))); // past any crossfade
    const Signal response = host.render({impulse(8192), impulse(8192)})[1];
    for (int step = 0; step <= 30; ++step) {
        const double hz = 50 * std::pow(360.0, step / 30.0);
        std::complex<double> expected = 1;
        for (const ReferenceBiquad& section : sections)
            expected *= section.responseAt(hz, kRate);
        EXPECT_NEAR(toDb(std::abs(responseAt(response, hz, kRate) / expected)), 0.0, 0.05) << hz << " Hz";
    }
}

TEST(BrontaEqModuleProcessor, TenDistinctFiltersSurviveSavingAndLoading) {
    const TestHost source(loadExample("brontaeq_dsp").tuning);
    const juce::String saved =
        saveXml(source.processor()).toString(juce::XmlElement::TextFormat().withoutHeader());
    // The host starts from the saved text alone, so a value lost in saving or loading shows up in
    // the response.
    TestHost host({.types = {"brontaeq_dsp"}, .preset = saved.toStdString()});
    host.prepare();

    using Biquad = ReferenceBiquad;
    constexpr double kButterworthQ = std::numbers::sqrt2 / 2;
    expectResponse(host,
                   {Biquad::highPass(120, kButterworthQ, kRate), Biquad::lowShelf(300, 0.7, 3, kRate),
                    Biquad::peaking(450, 1, -2, kRate), Biquad::peaking(850, 2.5, -6, kRate),
                    Biquad::peaking(1600, 1.2, 1.5, kRate), Biquad::peaking(3200, 3, -4, kRate),
                    Biquad::peaking(5400, 5, -7, kRate), Biquad::peaking(9000, 1.5, 2, kRate),
                    Biquad::highShelf(11000, 0.7, 2.5, kRate), Biquad::lowPass(18000, kButterworthQ, kRate)});
}

TEST(BrontaEqModuleProcessor, PresetsMetaParametersAndTheSwitchAreHeard) {
    const std::string mappings = encodeMappings({{1, 65544, 501, {{-1, -12}, {0, 0}, {1, 6}}}});
    const std::string text = base64Encode(reinterpret_cast<const unsigned char*>(mappings.data()),
                                          static_cast<unsigned>(mappings.size()));
    TestHost host({.types = {"brontaeq_dsp"},
                   .otherPresets = {{"Bright", "<brontaeq_dsp><filter:9 gaindb='5'/></brontaeq_dsp>"}},
                   .otherXml = "<MetaParameterSettings mappings='" + text + "'/>"});
    host.prepare();
    expectResponse(host, {});

    host.loadPreset("Bright");
    // The mapping runs straight from -12 at -1 to 0 at 0, so -0.75 gives -9 dB. The preset's shelf
    // of +5 dB must be heard at the same time.
    ASSERT_EQ(Zelvo_setParameter(host.handle(), 1, -0.75f), ZELVO_OK);
    expectResponse(host, {ReferenceBiquad::peaking(1200, 1.5, -9, kRate),
                          ReferenceBiquad::highShelf(4000, 1, 5, kRate)});

    setParam(host.processor(), "enabled", 0);
    expectResponse(host, {});
}

TEST(BrontaEqModuleProcessor, AnEditSendsOnlyItsOwnFilter) {
    brontaeq_dspProcessor processor(nullptr, true);
    ASSERT_EQ(processor.getModuleParameters().size(), 40U);
    EXPECT_EQ(processor.getModuleParameters().back().name, "Filter 9 enable");

    // 601 is the gain of filter 5, while the edits below touch filter 3. If they sent the whole
    // record, the 7 would be overwritten.
    ASSERT_TRUE(processor.setModuleParameter(601, 7.0f)); // which the record does not know of
    for (const auto& [id, value] : std::map<int, float>{{400, 10005}, {402, 30}, {403, 0}})
        EXPECT_TRUE(processor.applyModuleParameter({id, ""}, value));
    // Zero values are left out of this text, so the absence of enabled means that id 403 switched
    // the filter off.
    EXPECT_EQ(filterOf(processor, 3).ShortDebugString(), "type: peak fchz: 10005 q: 30 order: 2");
    EXPECT_EQ(filterOf(processor, 5).gaindb(), 7.0f);
}

TEST(BrontaEqModuleProcessor, AStatesEntriesArePlacedByTheirIndexes) {
    brontaeq_dspProcessor processor(nullptr, true);
    zdsp::brontaeq::state state;
    // Only 7 and 0 lie within the ten slots; 12 and -1 are dropped without failing the whole
    // state. The frequency of 1000 plus the index tells which entry ended up where.
    for (const int index : {7, 12, 0, -1}) {
        auto& entry = *state.add_peq_filter();
        entry.set_index(index);
        *entry.mutable_filter() = filterOf(processor, 2);
        entry.mutable_filter()->set_fchz(static_cast<float>(1000 + index));
    }
    ASSERT_TRUE(processor.applyState(state.SerializeAsString()));
    // A path without a number means filter 0.
    setParam(processor, "filter/gaindb", 25);

    EXPECT_EQ(filterOf(processor, 0).fchz(), 1000.0f);
    EXPECT_EQ(filterOf(processor, 0).gaindb(), 25.0f);
    EXPECT_EQ(filterOf(processor, 7).fchz(), 1007.0f);
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(filterOf(processor, index).enabled(), index == 0 || index == 7) << index;
    EXPECT_EQ(processor.encodeState(), moduleBlob(processor, 911));
    EXPECT_EQ(processor.getPackageName(), "zdsp.brontaeq");
}

} // namespace
} // namespace zelvo::test
