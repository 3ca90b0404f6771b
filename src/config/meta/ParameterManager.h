/// A configuration's meta parameters and their mappings. Every change to the set of mappings is loaded
/// into the chain's mapping runtime at once. Used on one control thread at a time.
#pragma once

#include "config/meta/MetaParameter.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class ProcessorChain;
class ZelvoPluginProcessor;
struct ModuleParameter;

class ParameterManager : public juce::ChangeBroadcaster {
public:
    enum AddResult { kAdded = 0, kAlreadyPresent = 1, kRejected = 2 };

    /// `chain` is the owning configuration's, and outlives the manager.
    explicit ParameterManager(ProcessorChain& chain) : chain_(chain) {}

    static const char* parametersTag() { return "Parameters"; }
    /// The ids and names that tuning tools offer; a configuration has only those that it defines.
    static const std::vector<MetaParameterDefinition>& getPredefinedParameters();

    // Definitions

    /// Replaces the definitions and applies the mappings. Always true.
    bool readParametersXml(const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> writeParametersXml() const;

    /// An id that is defined already keeps its definition.
    void addParameter(MetaParameterId id, const std::string& name, float defaultValue);
    /// Removes a definition with its mappings; false when there is none.
    bool removeParameter(MetaParameterId id);
    bool isParameterDefined(MetaParameterId id) const;
    /// The first definition of the id, or one named "unknown".
    const MetaParameterDefinition& getParameterDefinition(MetaParameterId id) const;
    std::string getParameterName(MetaParameterId id) const;

    // Values

    /// Stores the value and evaluates its mappings; does nothing for an id that is not defined.
    void setParameter(MetaParameterId id, float value);
    /// The value last set through this manager, or 0. The host's own calls go straight to the chain.
    float getParameterValue(MetaParameterId id) const;

    // Mappings

    /// Adds the mappings of a serialised `MapperConf`. Returns how many it tried, accepted or not.
    int loadMappings(const std::string& bytes, MetaParameterId filter);
    /// A serialised `MapperConf`; empty when serialising fails.
    std::string saveMappings(MetaParameterId filter) const;

    /// Once added, the meta parameter returns to its default. One that the runtime refuses is taken back.
    AddResult addMapping(const MappingKey& key, const MappingCurve& curve);
    /// Adds a mapping that always yields 0.
    AddResult addNeutralMapping(const MappingKey& key);
    bool removeMapping(const MappingKey& key);
    /// Like `removeMapping`, but leaves the runtime as it is until the next `applyMappings`.
    bool eraseMapping(const MappingKey& key);
    /// Loads all mappings into the runtime and evaluates them; false when it refuses them.
    bool applyMappings();

    bool hasMapping(const MappingKey& key) const { return curves_.contains(key); }
    /// In the order of adding.
    const std::vector<MappingKey>& getMappingKeys() const { return keys_; }
    /// Throws `std::runtime_error` when there is no such mapping.
    const MappingCurve& getCurve(const MappingKey& key) const;

    // Targets, for editing

    /// Collects the parameters that the chain's processors offer to mappings.
    void refreshModuleParameters();
    std::vector<MappingTarget> getUnmappedModuleParameters() const;
    /// Whether the meta parameter is defined and the target was among those last collected.
    bool isValidMapping(const MappingKey& key) const;
    /// The display name of the first processor with that module id.
    std::string getPluginName(std::uint32_t moduleId) const;
    /// The record of the first processor with that module id, or the empty record.
    const ModuleParameter& getModuleParameter(std::uint32_t moduleId, std::int32_t parameterId) const;

private:
    const MetaParameterDefinition* findDefinition(MetaParameterId id) const;
    ZelvoPluginProcessor* findProcessor(std::uint32_t moduleId) const;

    std::vector<MetaParameterDefinition> definitions_;
    std::map<std::int32_t, float> values_;
    std::vector<MappingTarget> availableTargets_;
    std::vector<MappingKey> keys_;
    std::map<MappingKey, MappingCurve> curves_;
    ProcessorChain& chain_;
};
