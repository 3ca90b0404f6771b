#include "config/meta/ModeManager.h"

#include "config/meta/MetaXmlNames.h"
#include "support/xml/IntAttribute.h"

#include <algorithm>
#include <utility>

using namespace zelvo::meta_xml;

namespace {

constexpr const char* kModeTag = "Mode";
constexpr const char* kValueAttribute = "value";

/// The mode of that name, as constant as the list, or null.
template <class Modes>
auto* findMode(Modes& modes, const std::string& name) {
    const auto found = std::ranges::find(modes, name, &ModeDefinition::name);
    return found != modes.end() ? &*found : nullptr;
}

} // namespace

ModeManager::ModeManager(Callback callback) : callback_(std::move(callback)) {}

bool ModeManager::readModesXml(const juce::XmlElement& element) {
    if (element.getTagName() != modesTag())
        return false;
    for (const auto* mode : element.getChildWithTagNameIterator(kModeTag)) {
        const std::string name = mode->getStringAttribute(kNameAttribute).toStdString();
        addMode(name);
        for (const auto* parameter : mode->getChildWithTagNameIterator(kParameterTag)) {
            const int id = zelvo::intAttribute(*parameter, kIdAttribute);
            if (!parameterIds_.contains(id))
                addParameterId(id);
            setModeParameter(name, id, parameter->getStringAttribute(kValueAttribute).getFloatValue());
        }
    }
    return true;
}

std::unique_ptr<juce::XmlElement> ModeManager::writeModesXml() const {
    auto element = std::make_unique<juce::XmlElement>(modesTag());
    for (const std::string& name : getModeNames()) {
        auto* mode = element->createNewChildElement(kModeTag);
        mode->setAttribute(kNameAttribute, juce::String(name));
        for (const auto& [id, value] : findMode(modes_, name)->values) {
            auto* parameter = mode->createNewChildElement(kParameterTag);
            parameter->setAttribute(kIdAttribute, id);
            parameter->setAttribute(kValueAttribute, static_cast<double>(value));
        }
    }
    return element;
}

bool ModeManager::addMode(const std::string& name) {
    if (findMode(modes_, name) != nullptr)
        return false;
    modes_.push_back({name, {}});
    sendChangeMessage();
    return true;
}

bool ModeManager::removeMode(const std::string& name) {
    if (std::erase_if(modes_, [&](const ModeDefinition& mode) { return mode.name == name; }) == 0)
        return false;
    sendChangeMessage();
    return true;
}

std::set<std::string> ModeManager::getModeNames() const {
    std::set<std::string> names;
    for (const ModeDefinition& mode : modes_)
        names.insert(mode.name);
    return names;
}

bool ModeManager::selectMode(const std::string& name) {
    const ModeDefinition* mode = findMode(modes_, name);
    if (mode == nullptr)
        return false;
    currentMode_ = name;
    apply(*mode);
    return true;
}

void ModeManager::addParameterId(int id) {
    parameterIds_.insert(id);
    sendChangeMessage();
}

bool ModeManager::removeParameterId(int id) {
    if (parameterIds_.erase(id) == 0)
        return false;
    for (ModeDefinition& mode : modes_)
        mode.values.erase(id);
    sendChangeMessage();
    return true;
}

bool ModeManager::setModeParameter(const std::string& name, int id, float value) {
    ModeDefinition* mode = findMode(modes_, name);
    if (mode == nullptr || !parameterIds_.contains(id))
        return false;
    // A new entry starts at 0, so a first value of 0 is stored without counting as a change.
    if (std::exchange(mode->values[id], value) == value)
        return true;
    if (name == currentMode_)
        apply(*mode);
    sendChangeMessage();
    return true;
}

float ModeManager::getModeParameter(const std::string& name, int id) const {
    const ModeDefinition* mode = findMode(modes_, name);
    return mode != nullptr && mode->values.contains(id) ? mode->values.at(id) : 0.0f;
}

void ModeManager::apply(const ModeDefinition& mode) const {
    for (const auto& [id, value] : mode.values)
        callback_(id, value);
}
