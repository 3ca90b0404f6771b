/*
 * Tests the processor of the bv3 module, whose nested state can be changed by XML, single
 * parameters, mapped ids or a whole encoded message. The tests edit through one route, then read
 * the result back from the module with the full protobuf runtime or compare it with a second
 * processor that was set another way. They also pin down what happens to values that the module
 * corrects, to fields left out of a message and to band indexes that clash.
 */
#include "modules/bv3/Bv3Processor.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Parameters.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <zdsp_bv3.pb.h>

#include <set>

namespace zelvo::test {
namespace {

using testing::ElementsAre;

zdsp::bv3::state stateOf(const bv3_dspProcessor& processor) {
    return moduleState<zdsp::bv3::state>(processor, 921);
}

std::string bytesOf(const std::string& text) {
    zdsp::bv3::state message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message));
    return message.SerializeAsString();
}

/// Counts the states that a module is sent, while it lives.
class PushCounter {
public:
    // Swaps the module's table of functions for a copy whose set_param counts and then forwards.
    // The replacement is a plain function pointer and cannot capture, so the count and the
    // original table are static. Two counters must therefore not live at the same time, and the
    // module must outlive the counter, whose destructor puts the old table back.
    explicit PushCounter(zdsp_module* module) : module_(module), counting_(*module->ops) {
        real = std::exchange(module->ops, &counting_);
        count = 0;
        counting_.set_param = [](zdsp_module* self, std::int32_t id, const void* data, std::uint32_t length) {
            count += id == 921 ? 1 : 0;
            return real->set_param(self, id, data, length);
        };
    }
    ~PushCounter() { module_->ops = real; }

    static inline int count = 0;

private:
    static inline const zdsp_module_ops* real = nullptr;
    zdsp_module* module_;
    zdsp_module_ops counting_;
};

class Bv3Processor : public testing::Test {
protected:
    void loadState(const juce::String& children) {
        loadXml(processor, "<p><state>" + children + "</state></p>");
    }

    bv3_dspProcessor processor{nullptr, true};
};

TEST_F(Bv3Processor, APresetIsPushedOnceAndUpdatesTheLatency) {
    processor.setPlayConfigDetails(2, 2, 48000, 1024);
    processor.prepareToPlay(48000, 1024);
    EXPECT_EQ(processor.getLatencySamples(), 256);

    const PushCounter pushes(processor.getModule());
    // Both switches change in one load, yet a single push carries them. Turning the harmonics off
    // afterwards takes 982 - 838 = 144 samples off the latency.
    loadState("<VB VBEnabled='true'><NLD1 HarmonicsEnable='true'/></VB>");
    EXPECT_EQ(pushes.count, 1);
    EXPECT_EQ(processor.getLatencySamples(), 982);

    setParam(processor, "state/VB/NLD1/HarmonicsEnable", 0);
    EXPECT_EQ(pushes.count, 2);
    EXPECT_EQ(processor.getLatencySamples(), 838);
}

TEST_F(Bv3Processor, EveryParameterHasAFieldOfItsOwnAndSurvivesXml) {
    // Each edit must yield an encoding not seen before. A parameter that reaches no field would
    // repeat the last one and fail its insert.
    std::set<std::string> states{processor.encodeState()};
    for (int index = 0; index < processor.getNumParameters(); ++index) {
        const juce::String name = processor.getParameterName(index);
        if (name == "enabled" || name.contains("BandLimits"))
            continue;
        const float before = processor.getParameter(index);
        const float spread = 0.001f * static_cast<float>(index);
        // Moves the value to the other part of its range by an amount that depends on the index:
        // at index 10 a value of 0.8 becomes 0.015 and one of 0.2 becomes 0.71. The differing
        // amounts keep the five thresholds checked below apart.
        processor.setParameter(index, before > 0.5f ? 0.01f + spread / 2 : 0.7f + spread);
        EXPECT_TRUE(states.insert(processor.encodeState()).second) << name;
    }
    setParam(processor, "state/VB/BassGain", -70);
    setParam(processor, "state/Bvfd/BandLimits/2", 2250);
    for (int index = 0; index < processor.getNumParameters(); ++index)
        processor.getParameter(index);

    bv3_dspProcessor restored(nullptr, true);
    loadXml(restored, saveXml(processor).toString());
    EXPECT_EQ(restored.encodeState(), processor.encodeState());

    const zdsp::bv3::state state = stateOf(restored);
    EXPECT_NEAR(state.vb().bass_gain(), -70, 1e-4);
    EXPECT_THAT(state.bvfd().band_limits(), ElementsAre(100, 500, 2250, 5000));
    std::set<float> thresholds;
    for (const auto& band : state.bvfd().multi_band_compander())
        thresholds.insert(band.compander().compressor().threshold_db());
    EXPECT_EQ(thresholds.size(), 5U);
}

TEST_F(Bv3Processor, EitherNameSetsTheBassGain) {
    // BassGain wins when both names are given. PassBandGain stops at -50 while BassGain goes down
    // to -70, and with neither the gain returns to 0 from the 5 of the case before.
    for (const auto& [attributes, gainDb] : {std::pair{"PassBandGain='-10' BassGain='-70'", -70.0f},
                                             {"PassBandGain='-10'", -10.0f},
                                             {"PassBandGain='-70'", -50.0f},
                                             {"BassGain='5'", 5.0f},
                                             {"", 0.0f}}) {
        loadState("<VB " + juce::String(attributes) + "/>");
        EXPECT_EQ(stateOf(processor).vb().bass_gain(), gainDb) << attributes;
    }
    setParam(processor, "state/VB/PassBandGain", -15);
    EXPECT_EQ(stateOf(processor).vb().bass_gain(), -15);
}

TEST_F(Bv3Processor, ShowsTheBandLimitsThatTheModuleUses) {
    setParam(processor, "state/Bvfd/BandLimits/1", 1500);
    // getValue is on a scale of 0 to 1, and 18000 turns it back into Hz. The module makes 1000 of
    // the requested 1500, and the parameter must report that.
    EXPECT_FLOAT_EQ(paramAt(processor, "state/Bvfd/BandLimits/1").getValue() * 18000, 1000);
}

TEST_F(Bv3Processor, MappingsReachWhatTheModulesOwnIdsReach) {
    const auto records = processor.getModuleParameters();
    ASSERT_EQ(records.size(), 29U);
    EXPECT_EQ(records[8].name, "Pre-Compressor Threshold");
    EXPECT_EQ(records[18].name, "Band-2-Compressor Makeup Gain");
    EXPECT_EQ(records[28].id, 1112);

    bv3_dspProcessor direct(nullptr, true);
    loadXml(direct, "<p/>");
    for (const ModuleParameter& record : records) {
        // Ends of the ranges, which normalising leaves exact; the bass gain's id only takes 0 to 1.
        const bool isRatio = record.id >= 1000 && record.id % 10 == 2;
        // Id 1112, for example, ends in 2 and so sends its maximum, while 1041 would send its
        // minimum.
        const float value = record.id == 8 ? 1.0f : isRatio ? record.maximum : record.minimum;
        EXPECT_TRUE(processor.applyModuleParameter(record, value));
        EXPECT_TRUE(direct.setModuleParameter(record.id, value));
        EXPECT_EQ(stateOf(processor).DebugString(), stateOf(direct).DebugString()) << record.name;
    }
}

TEST_F(Bv3Processor, ExchangesItsStateWithTheFullRuntime) {
    const auto message = processor.parseStateMessage(processor.encodeState());
    // The cast is to a reference, so a message of another type throws here and fails the test.
    auto& state = dynamic_cast<zdsp::bv3::state&>(*message);
    EXPECT_EQ(processor.getPackageName(), "zdsp.bv3");
    EXPECT_EQ(state.bvfd().pre_compander().compressor().knee_width_db(), 0.5f);

    state.mutable_bvfd()->mutable_multi_band_compander(3)->mutable_compander()->mutable_expander()->set_ratio(
        7);
    state.mutable_vb()->set_bass_gain(-70);
    ASSERT_TRUE(processor.applyState(state.SerializeAsString()));
    // The first check compares the processor's own bytes, the second what the module holds.
    EXPECT_EQ(processor.encodeState(), state.SerializeAsString());
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(stateOf(processor), state));
}

TEST_F(Bv3Processor, APartialStateIsCompletedSoThatLaterEditsArrive) {
    // The second band has no index, which protobuf reads as 0. Limits and bands that the message
    // leaves out must be filled in, since the edits below address limit 3 and band 4, neither of
    // which it holds.
    ASSERT_TRUE(processor.applyState(bytesOf(R"(bvfd { band_limits: [200]
        multi_band_compander { band_index: 3 diffmax_db: 8 } multi_band_compander { diffmax_db: 5 } })")));
    loadState("<PostFilter fchz='300'/>");
    setParam(processor, "state/Bvfd/BandLimits/3", 9000);
    EXPECT_TRUE(processor.applyModuleParameter({1041, ""}, 6));

    const zdsp::bv3::state state = stateOf(processor);
    // 200 comes from the message and 9000 from the edit, while 500 and 2000 are filled in. The XML
    // names only PostFilter and leaves the rest of the state alone.
    EXPECT_THAT(state.bvfd().band_limits(), ElementsAre(200, 500, 2000, 9000));
    EXPECT_EQ(state.bvfd().multi_band_compander(0).diffmax_db(), 5);
    EXPECT_EQ(state.bvfd().multi_band_compander(3).diffmax_db(), 8);
    EXPECT_EQ(state.bvfd().multi_band_compander(4).compander().compressor().makeup_db(), 6);
    EXPECT_EQ(state.pre_filter().fchz(), 50);
    EXPECT_EQ(state.post_filter().fchz(), 300);
}

TEST_F(Bv3Processor, RefusesBandIndexesThatClash) {
    const std::string before = processor.encodeState();
    // There are five bands, so 7 and -1 are out of range, and 2 may appear just once. A refusal
    // must leave the old state whole.
    for (const char* bands :
         {"{ band_index: 7 }", "{ band_index: -1 }", "{ band_index: 2 }, { band_index: 2 }"})
        EXPECT_FALSE(
            processor.applyState(bytesOf(std::string("bvfd { multi_band_compander: [") + bands + "] }")));
    EXPECT_EQ(processor.encodeState(), before);

    zdsp::bv3::BandArray::Records records{{.band_index = 3}, {.band_index = 3}};
    pb_size_t count = 2;
    EXPECT_THROW(zdsp::bv3::BandArray("Bands", records, count), std::logic_error);
}

} // namespace
} // namespace zelvo::test
