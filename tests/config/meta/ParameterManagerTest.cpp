/*
 * Checks the manager that turns meta parameter values into module parameter values by way of
 * mapped curves. The fixture defines two parameters and puts one recording processor into a chain.
 * Tests load encoded mappings, which takes them into the manager's list and into the chain's
 * runtime, then change values through the manager or directly through the chain, and look at what
 * the processors received. Several tests depend on the list and the runtime being separate,
 * because they can differ.
 */
#include "config/meta/ParameterManager.h"

#include "engine/PluginRegistry.h"
#include "engine/ProcessorChain.h"
#include "tests/engine/FakeProcessor.h"
#include "tests/support/Mappings.h"

#include <gmock/gmock.h>

#include <limits>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using zelvo::test::encodeMappings;
using zelvo::test::Mapping;

constexpr MetaParameterId kRotation{1};
constexpr MetaParameterId kLoudness{4};
constexpr MetaParameterId kUndefined{9};
constexpr std::uint32_t kModule = 65544;
// A straight line from -10 to 10, so an input of 0.5 gives 5.
const std::vector<std::pair<float, float>> kTimesTen{{-1.0f, -10.0f}, {1.0f, 10.0f}};

/// Offers parameters under a module id and keeps the values that it receives.
class MappableProcessor : public zelvo::test::FakeProcessor {
public:
    MappableProcessor(int moduleId, std::vector<ModuleParameter> records)
        : moduleId_(moduleId), records_(std::move(records)) {}

    int getModuleId() const override { return moduleId_; }
    const std::vector<ModuleParameter>& getModuleParameters() const override { return records_; }

    // Refuses an id that it does not offer, without recording it. Only the latest value for each
    // id is kept, so tests clear received when they need to see whether a new value arrived.
    bool applyModuleParameter(const ModuleParameter& record, float value) override {
        if (std::ranges::find(records_, record.id, &ModuleParameter::id) == records_.end())
            return false;
        received[record.id] = value;
        return true;
    }

    std::map<int, float> received;

private:
    int moduleId_;
    std::vector<ModuleParameter> records_;
};

class MetaParameters : public testing::Test {
protected:
    MetaParameters() {
        read(R"(<Parameters>
            <Parameter id="1" name="Rotation"/>
            <Parameter id="4" name="Loudness" defaultValue="0.5"/>
        </Parameters>)");
    }

    void read(const char* xml) { EXPECT_TRUE(manager.readParametersXml(*juce::parseXML(xml))); }
    int load(const std::vector<Mapping>& mappings, MetaParameterId filter = kAllMetaParameters) {
        return manager.loadMappings(encodeMappings(mappings), filter);
    }

    MappableProcessor& add(int moduleId, std::vector<ModuleParameter> records) {
        auto processor = std::make_unique<MappableProcessor>(moduleId, std::move(records));
        // Taken before the move, because the chain owns the processor afterwards; the reference
        // lasts as long as the chain keeps it.
        MappableProcessor& added = *processor;
        chain.addProcessor(std::move(processor), false);
        return added;
    }

    ZelvoPluginProcessor& addRegistered(const juce::String& type) {
        auto processor = PluginRegistry::createPlugin(type, nullptr);
        ZelvoPluginProcessor& added = *processor;
        chain.addProcessor(std::move(processor), false);
        return added;
    }

    // The order of these members matters: manager refers to chain, and the initializer of target
    // calls add(), which needs chain to exist.
    ProcessorChain chain{nullptr};
    ParameterManager manager{chain};
    MappableProcessor& target = add(kModule, {{1, "Gain", -12.0f, 12.0f}, {2, "Width", 0.0f, 2.0f}});
};

TEST_F(MetaParameters, ReadingReplacesTheDefinitionsAndClampsDefaults) {
    read(R"(<Parameters>
        <Parameter id="2" name="First" defaultValue="2.5"/>
        <Other id="3"/>
        <parameter id="2" name="Second" defaultValue="-1e300"/>
    </Parameters>)");

    // Both definitions with id 2 are kept, and a lookup by id finds the first. Defaults are
    // limited to -1 to 1, even -1e300, which a float cannot hold. Ids from the fixture are gone,
    // so Loudness is unknown afterwards.
    EXPECT_TRUE(manager.writeParametersXml()->isEquivalentTo(juce::parseXML(R"(<Parameters>
        <Parameter id="2" name="First" defaultValue="1.0"/>
        <Parameter id="2" name="Second" defaultValue="-1.0"/>
    </Parameters>)")
                                                                 .get(),
                                                             false));
    EXPECT_EQ(manager.getParameterName(MetaParameterId(2)), "First");
    EXPECT_EQ(manager.getParameterName(kLoudness), "Unknown parameter (4)");
    EXPECT_EQ(manager.getParameterDefinition(kLoudness).name, "unknown");
}

TEST_F(MetaParameters, NewMappingsApplyTheDefaultAndThenFollowTheValue) {
    EXPECT_EQ(load({{4, kModule, 1, kTimesTen}, {9, kModule, 2, {{-1.0f, 2.0f}, {1.0f, 4.0f}}}}), 2);
    // Loudness starts from its default of 0.5, giving 5. Parameter 9 has no definition and counts
    // as 0, which is the middle of its curve from 2 to 4, so 3.
    EXPECT_THAT(target.received, ElementsAre(Pair(1, 5.0f), Pair(2, 3.0f)));

    manager.setParameter(kLoudness, -0.25f);
    manager.setParameter(kUndefined, 1.0f);
    // -0.25 gives -2.5, while setting the undefined parameter changes nothing.
    EXPECT_THAT(target.received, ElementsAre(Pair(1, -2.5f), Pair(2, 3.0f)));
    EXPECT_EQ(manager.getParameterValue(kUndefined), 0.0f);

    target.received.clear();
    EXPECT_TRUE(manager.applyMappings());
    // Applying again sends the current value, not the default, which would give 5.
    EXPECT_EQ(target.received[1], -2.5f);
}

TEST_F(MetaParameters, AValueOutOfRangeIsStoredButReachesNoProcessor) {
    load({{4, kModule, 1, kTimesTen}});
    target.received.clear();
    manager.setParameter(kLoudness, 1.5f);
    EXPECT_EQ(manager.getParameterValue(kLoudness), 1.5f);
    EXPECT_THAT(target.received, IsEmpty());

    manager.applyMappings();
    // 5 is the curve at 0.5, the last value within range. Using 1.5 cut down to 1 would have given
    // 10.
    EXPECT_THAT(target.received, ElementsAre(Pair(1, 5.0f)));
}

TEST_F(MetaParameters, AValueReachesEveryProcessorOfTheModuleDespiteARefusal) {
    const auto& otherModule = add(kModule + 1, {{1, "Gain", 0.0f, 1.0f}});
    load({{1, kModule, 1, kTimesTen}, {4, kModule + 2, 1, kTimesTen}});
    // Both calls succeed, although no processor has the module id that parameter 4 is mapped to;
    // only a refusal gives false.
    EXPECT_TRUE(chain.setMetaParameter(1, 0.5f));
    EXPECT_TRUE(chain.setMetaParameter(4, 0.5f));

    // Offers no parameters and so refuses the value. It stands in the chain between target and
    // twin, which shows that delivery goes on after a refusal.
    add(kModule, {});
    const auto& twin = add(kModule, {{1, "Gain", 0.0f, 1.0f}});
    EXPECT_FALSE(chain.setMetaParameter(1, 1.0f));
    EXPECT_THAT(target.received, ElementsAre(Pair(1, 10.0f)));
    EXPECT_THAT(twin.received, ElementsAre(Pair(1, 10.0f)));
    EXPECT_THAT(otherModule.received, IsEmpty());
}

TEST_F(MetaParameters, LoadingTidiesCurvesAndSavingKeepsTheOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first curve loses the point at NaN and the one at 2, which is outside -1 to 1; the rest
    // are sorted, and of the two points at 0 the later wins. The second mapping arrives without
    // points and is not counted. The third loses its only point while loading, yet is counted and
    // saved empty.
    const std::vector<Mapping> untidy{
        {4, kModule, 2, {{0.0f, 2.0f}, {nan, 9.0f}, {-1.0f, 1.0f}, {0.0f, 3.0f}, {2.0f, 4.0f}}},
        {4, kModule, 3, {}},
        {1, kModule, 1, {{-2.0f, 1.0f}}},
    };
    const Mapping tidied{4, kModule, 2, {{-1.0f, 1.0f}, {0.0f, 3.0f}}};
    const Mapping emptied{1, kModule, 1, {}};

    EXPECT_EQ(manager.loadMappings("\x0A\x7F", kAllMetaParameters), 0);
    EXPECT_EQ(load(untidy, kLoudness), 1);
    EXPECT_EQ(manager.saveMappings(kAllMetaParameters), encodeMappings({tidied}));
    // Loading the same list again must not leave a second copy of the Loudness mapping.
    EXPECT_EQ(load(untidy), 2);
    EXPECT_EQ(manager.saveMappings(kAllMetaParameters), encodeMappings({tidied, emptied}));
    EXPECT_EQ(manager.saveMappings(kRotation), encodeMappings({emptied}));
}

TEST_F(MetaParameters, RefusedMappingsAreTakenBackAndTheRestStayInForce) {
    EXPECT_EQ(manager.addNeutralMapping({1, kModule, -1}), ParameterManager::kRejected);

    std::vector<Mapping> mappings{{1, kModule, 1, kTimesTen}};
    for (std::uint32_t absentModule = 1; absentModule <= 50; ++absentModule)
        mappings.push_back({4, absentModule, 1, kTimesTen});
    mappings.push_back({1, kModule, 2, kTimesTen});
    // The result counts the mappings read, 1 + 50 + 1, including those that are taken back
    // afterwards.
    EXPECT_EQ(load(mappings), 52);

    // What stays is the first mapping and those for absent modules 1 to 49. An absent module is
    // thus no reason for refusal, and the list in the manager shrinks to what is in force.
    mappings.resize(50);
    EXPECT_EQ(manager.saveMappings(kAllMetaParameters), encodeMappings(mappings));
    manager.setParameter(kRotation, 1.0f);
    // The mapping of Rotation to parameter 2 was the last one loaded; were it still in force, a
    // second pair would appear here.
    EXPECT_THAT(target.received, ElementsAre(Pair(1, 10.0f)));
}

TEST_F(MetaParameters, RemovingReloadsTheRuntimeAndErasingDoesNot) {
    const MappingKey gain{1, kModule, 1};
    load({{1, kModule, 1, kTimesTen}, {4, kModule, 2, kTimesTen}, {4, kModule, 1, kTimesTen}});
    // Adding a mapping that exists must leave its curve alone, so both points are still there.
    EXPECT_EQ(manager.addNeutralMapping(gain), ParameterManager::kAlreadyPresent);
    EXPECT_EQ(manager.getCurve(gain).size(), 2U);

    // Takes the mapping out of the list only. The runtime still holds it, which is why setting
    // Rotation to -1 below reaches the target as -10.
    EXPECT_TRUE(manager.eraseMapping(manager.getMappingKeys().front()));
    EXPECT_FALSE(manager.hasMapping(gain));
    EXPECT_FALSE(manager.removeMapping(gain));
    EXPECT_THROW(manager.getCurve(gain), std::runtime_error);
    manager.setParameter(kRotation, -1.0f);
    EXPECT_EQ(target.received[1], -10.0f);

    EXPECT_TRUE(manager.removeParameter(kLoudness));
    EXPECT_FALSE(manager.removeParameter(kLoudness));
    EXPECT_THAT(manager.getMappingKeys(), IsEmpty());
    // Removing Loudness dropped its two mappings and reloaded the runtime from the list, so the
    // mapping erased earlier is gone from there as well.
    EXPECT_FALSE(chain.setMetaParameter(1, 0.0f));
}

TEST_F(MetaParameters, DescribesTheTargetsThatTheChainOffers) {
    add(0, {{7, "Not addressable", 0.0f, 1.0f}});
    manager.addParameter(kRotation, "Renamed", 1.0f);
    manager.addParameter(MetaParameterId(1000), "Custom", 0.0f);
    manager.addNeutralMapping({1000, kModule, 1});
    manager.refreshModuleParameters();

    // Adding a parameter under an id that is already defined does not rename it.
    EXPECT_EQ(manager.getParameterName(kRotation), "Rotation");
    // Gain is mapped by now, and the processor with module id 0 is never offered as a target, so
    // only Width remains.
    EXPECT_THAT(manager.getUnmappedModuleParameters(), ElementsAre(MappingTarget{kModule, 2}));
    EXPECT_TRUE(manager.isValidMapping({1000, kModule, 2}));
    EXPECT_FALSE(manager.isValidMapping({9, kModule, 2}));
    EXPECT_FALSE(manager.isValidMapping({1000, 0, 7}));
    EXPECT_EQ(manager.getPluginName(kModule), target.getName().toStdString());
    EXPECT_EQ(manager.getPluginName(5), "Unknown plugin (5)");
    // This processor joins the chain after refreshModuleParameters(), and its name is found all
    // the same.
    const ZelvoPluginProcessor& limiter = addRegistered("safelimiter_dsp");
    EXPECT_EQ(manager.getPluginName(static_cast<std::uint32_t>(limiter.getModuleId())), "SafeLimiter - DSP");
    EXPECT_EQ(manager.getModuleParameter(kModule, 2).name, "Width");
    // An unknown parameter yields a placeholder with id 0, an empty name and the range 0 to 1.
    EXPECT_THAT(manager.getModuleParameter(kModule, 3), testing::FieldsAre(0, "", 0.0f, 1.0f));
}

} // namespace
