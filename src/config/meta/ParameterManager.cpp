#include "config/meta/ParameterManager.h"

#include "config/meta/MetaXmlNames.h"
#include "engine/PluginRegistry.h"
#include "engine/ProcessorChain.h"
#include "framework/ModuleParameter.h"
#include "framework/ZelvoPluginProcessor.h"
#include "protos/tivel.pb.h"
#include "support/xml/IntAttribute.h"

#include <algorithm>
#include <stdexcept>

using namespace zelvo::meta_xml;

namespace {

constexpr const char* kDefaultAttribute = "defaultValue";

MappingKey keyOf(const tivel::ParameterMapping& mapping) {
    return {mapping.proxy_parameter_id(), mapping.module_instance_id(), mapping.module_parameter_id()};
}

/// Drops points outside [-1, 1]; of several with one x, the last stays.
MappingCurve curveOf(const tivel::ParameterMapping& mapping) {
    MappingCurve curve;
    for (const auto& point : mapping.proxy_to_module())
        if (point.proxy_value() >= -1.0f && point.proxy_value() <= 1.0f)
            curve[point.proxy_value()] = point.module_value();
    return curve;
}

void appendMapping(tivel::MapperConf& message, const MappingKey& key, const MappingCurve& curve) {
    auto& mapping = *message.add_mappings();
    mapping.set_proxy_parameter_id(key.proxyParameterId);
    mapping.set_module_instance_id(key.moduleInstanceId);
    mapping.set_module_parameter_id(key.moduleParameterId);
    for (const auto& [x, y] : curve) {
        auto& point = *mapping.add_proxy_to_module();
        point.set_proxy_value(x);
        point.set_module_value(y);
    }
}

std::uint32_t moduleIdOf(ZelvoPluginProcessor& processor) {
    return static_cast<std::uint32_t>(processor.getModuleId());
}

} // namespace

const std::vector<MetaParameterDefinition>& ParameterManager::getPredefinedParameters() {
    static const std::vector<MetaParameterDefinition> predefined{
        {1, "Rotation"},   {2, "Stereo width"},   {3, "Tonal Balance"},
        {4, "Loudness"},   {5, "Volume Control"}, {1000, "CUSTOM1"},
        {1001, "CUSTOM2"}, {1002, "CUSTOM3"},     {1003, "CUSTOM4"},
    };
    return predefined;
}

bool ParameterManager::readParametersXml(const juce::XmlElement& element) {
    definitions_.clear();
    for (const auto* parameter : element.getChildWithTagNameIterator(kParameterTag))
        definitions_.emplace_back(zelvo::intAttribute(*parameter, kIdAttribute),
                                  parameter->getStringAttribute(kNameAttribute).toStdString(),
                                  parameter->getDoubleAttribute(kDefaultAttribute));
    applyMappings();
    return true;
}

std::unique_ptr<juce::XmlElement> ParameterManager::writeParametersXml() const {
    auto element = std::make_unique<juce::XmlElement>(parametersTag());
    for (const MetaParameterDefinition& definition : definitions_) {
        auto* parameter = element->createNewChildElement(kParameterTag);
        parameter->setAttribute(kIdAttribute, definition.id);
        parameter->setAttribute(kNameAttribute, juce::String(definition.name));
        parameter->setAttribute(kDefaultAttribute, static_cast<double>(definition.defaultValue));
    }
    return element;
}

void ParameterManager::addParameter(MetaParameterId id, const std::string& name, float defaultValue) {
    if (!isParameterDefined(id))
        definitions_.emplace_back(id.value, name, defaultValue);
    applyMappings();
}

bool ParameterManager::removeParameter(MetaParameterId id) {
    if (!isParameterDefined(id))
        return false;
    const std::vector<MappingKey> keys = keys_;
    for (const MappingKey& key : keys)
        if (key.proxyParameterId == id.value)
            removeMapping(key);
    std::erase_if(definitions_, [id](const auto& definition) { return definition.id == id.value; });
    applyMappings();
    return true;
}

bool ParameterManager::isParameterDefined(MetaParameterId id) const {
    return findDefinition(id) != nullptr;
}

const MetaParameterDefinition& ParameterManager::getParameterDefinition(MetaParameterId id) const {
    static const MetaParameterDefinition fallback{0, "unknown"};
    const auto* definition = findDefinition(id);
    return definition != nullptr ? *definition : fallback;
}

std::string ParameterManager::getParameterName(MetaParameterId id) const {
    const auto* definition = findDefinition(id);
    return definition != nullptr ? definition->name : "Unknown parameter (" + std::to_string(id.value) + ")";
}

void ParameterManager::setParameter(MetaParameterId id, float value) {
    if (!isParameterDefined(id))
        return;
    values_[id.value] = value;
    chain_.setMetaParameter(id.value, value);
    sendChangeMessage();
}

float ParameterManager::getParameterValue(MetaParameterId id) const {
    const auto found = values_.find(id.value);
    return found != values_.end() ? found->second : 0.0f;
}

int ParameterManager::loadMappings(const std::string& bytes, MetaParameterId filter) {
    tivel::MapperConf message;
    if (!message.ParseFromString(bytes))
        return 0;
    int count = 0;
    for (const auto& mapping : message.mappings()) {
        if (!filter.selects(mapping.proxy_parameter_id()) || mapping.proxy_to_module().empty())
            continue;
        addMapping(keyOf(mapping), curveOf(mapping));
        ++count;
    }
    return count;
}

std::string ParameterManager::saveMappings(MetaParameterId filter) const {
    tivel::MapperConf message;
    for (const MappingKey& key : keys_)
        if (filter.selects(key.proxyParameterId))
            appendMapping(message, key, curves_.at(key));
    return message.SerializeAsString();
}

ParameterManager::AddResult ParameterManager::addMapping(const MappingKey& key, const MappingCurve& curve) {
    if (!curves_.emplace(key, curve).second)
        return kAlreadyPresent;
    keys_.push_back(key);
    if (!applyMappings()) {
        // No reload is needed: the runtime keeps everything before the refused mapping, which came last.
        eraseMapping(key);
        return kRejected;
    }
    const MetaParameterId id(key.proxyParameterId);
    setParameter(id, getParameterDefinition(id).defaultValue);
    return kAdded;
}

ParameterManager::AddResult ParameterManager::addNeutralMapping(const MappingKey& key) {
    return addMapping(key, {{0.0f, 0.0f}});
}

bool ParameterManager::removeMapping(const MappingKey& key) {
    if (!eraseMapping(key))
        return false;
    applyMappings();
    return true;
}

bool ParameterManager::eraseMapping(const MappingKey& key) {
    // A copy, since `key` may be an element of the list that `getMappingKeys` returns.
    const MappingKey erased = key;
    std::erase(keys_, erased);
    return curves_.erase(erased) > 0;
}

bool ParameterManager::applyMappings() {
    try {
        chain_.loadMapper(saveMappings(kAllMetaParameters));
    } catch (const std::runtime_error&) {
        return false;
    }
    for (const MappingKey& key : keys_) {
        // The default goes first, so that it stands when the runtime refuses the stored value.
        const MetaParameterId id(key.proxyParameterId);
        chain_.setMetaParameter(id.value, getParameterDefinition(id).defaultValue);
        chain_.setMetaParameter(id.value, getParameterValue(id));
    }
    sendChangeMessage();
    return true;
}

const MappingCurve& ParameterManager::getCurve(const MappingKey& key) const {
    const auto found = curves_.find(key);
    if (found == curves_.end())
        throw std::runtime_error("Non-existing mappingtable");
    return found->second;
}

void ParameterManager::refreshModuleParameters() {
    availableTargets_.clear();
    for (int index = 0; index < chain_.getNumProcessors(); ++index) {
        ZelvoPluginProcessor& processor = *chain_.getProcessor(index);
        if (moduleIdOf(processor) == 0)
            continue;
        for (const ModuleParameter& record : processor.getModuleParameters())
            availableTargets_.push_back({moduleIdOf(processor), record.id});
    }
}

std::vector<MappingTarget> ParameterManager::getUnmappedModuleParameters() const {
    std::vector<MappingTarget> unmapped = availableTargets_;
    for (const MappingKey& key : keys_)
        std::erase(unmapped, key.target());
    return unmapped;
}

bool ParameterManager::isValidMapping(const MappingKey& key) const {
    return isParameterDefined(MetaParameterId(key.proxyParameterId)) &&
           std::ranges::find(availableTargets_, key.target()) != availableTargets_.end();
}

std::string ParameterManager::getPluginName(std::uint32_t moduleId) const {
    const auto* processor = findProcessor(moduleId);
    if (processor == nullptr)
        return "Unknown plugin (" + std::to_string(moduleId) + ")";
    const juce::String displayName = PluginRegistry::getPluginInfo(processor->getName()).displayName;
    return (displayName.isNotEmpty() ? displayName : processor->getName()).toStdString();
}

const ModuleParameter& ParameterManager::getModuleParameter(std::uint32_t moduleId,
                                                            std::int32_t parameterId) const {
    if (auto* processor = findProcessor(moduleId))
        for (const ModuleParameter& record : processor->getModuleParameters())
            if (record.id == parameterId)
                return record;
    return ModuleParameter::empty();
}

const MetaParameterDefinition* ParameterManager::findDefinition(MetaParameterId id) const {
    const auto found = std::ranges::find(definitions_, id.value, &MetaParameterDefinition::id);
    return found != definitions_.end() ? &*found : nullptr;
}

ZelvoPluginProcessor* ParameterManager::findProcessor(std::uint32_t moduleId) const {
    for (int index = 0; index < chain_.getNumProcessors(); ++index)
        if (auto* processor = chain_.getProcessor(index); moduleIdOf(*processor) == moduleId)
            return processor;
    return nullptr;
}
