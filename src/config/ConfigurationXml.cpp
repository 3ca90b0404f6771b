/// How a configuration is read from its element, and written back.
#include "config/Configuration.h"

#include "config/document/EncipheredXml.h"
#include "framework/ZelvoPluginProcessor.h"
#include "support/Base64.h"
#include "support/Log.h"
#include "support/RegularFile.h"
#include "support/xml/IntAttribute.h"

#include <stdexcept>

namespace {

juce::String requiredName(const juce::XmlElement& element) {
    juce::String name = element.getStringAttribute("name");
    if (name.isEmpty())
        throw std::runtime_error("XML-tag miss non-optional attribute 'name'");
    return name;
}

int volumePositionFromText(const juce::String& text) {
    if (text.equalsIgnoreCase("after"))
        return Configuration::kVolumeAfter;
    return text.equalsIgnoreCase("before") ? Configuration::kVolumeBefore : Configuration::kVolumeUnspecified;
}

const char* volumePositionToText(int position) {
    if (position == Configuration::kVolumeAfter)
        return "after";
    return position == Configuration::kVolumeBefore ? "before" : "";
}

/// Null when there is no regular file to read; one that is there but holds no usable configuration throws.
std::unique_ptr<juce::XmlElement> readExternal(const juce::File& folder, const juce::String& fileName) {
    const auto content =
        folder == juce::File()
            ? std::nullopt
            : zelvo::readRegularFile(folder.getChildFile(fileName).getFullPathName().toStdString());
    if (!content) {
        logMessage(kLogError, "Configuration: external file '%s' not found", fileName.toRawUTF8());
        return nullptr;
    }
    juce::MemoryInputStream stream(content->data(), content->size(), false);
    auto root = readEncipheredXml(&stream);
    if (!root)
        throw std::runtime_error("failed to parse external");
    if (root->getTagName() != Configuration::kTag)
        throw std::runtime_error("XML-tag do not describe a configuration");
    if (root->getStringAttribute("external").isNotEmpty())
        throw std::runtime_error("nested external configurations are not supported");
    return root;
}

} // namespace

void Configuration::readFromXml(const juce::XmlElement& element, const juce::File& folder,
                                bool forceReadOnly) {
    assets_.clear();
    chain_.clear();
    presets_.clear();

    external_ = element.getStringAttribute("external");
    const auto externalRoot = isExternal() ? readExternal(folder, external_) : nullptr;
    usable_ = !isExternal() || externalRoot != nullptr;

    const juce::XmlElement& source = externalRoot ? *externalRoot : element;
    readAttributes(source, forceReadOnly || isExternal());
    if (usable_)
        readContent(source);
}

void Configuration::readAttributes(const juce::XmlElement& element, bool forceReadOnly) {
    name_ = requiredName(element);
    monoTarget_ = element.getBoolAttribute("monoTarget");
    numOutputChannels_ = zelvo::intAttribute(element, "numOutputChannels", kDefaultNumOutputChannels);
    listFromText(element.getStringAttribute("numInputChannels", kDefaultInputChannelCounts),
                 inputChannelCounts_);
    listFromText(element.getStringAttribute("fs", kDefaultSampleRates), sampleRates_);
    volumePosition_ = volumePositionFromText(element.getStringAttribute("volume", "after"));
    readOnly_ = forceReadOnly || element.getBoolAttribute("readOnly");
    loadedPresetName_ = element.getStringAttribute("last_preset");
}

void Configuration::readContent(const juce::XmlElement& element) {
    // Assets first: processors read their presets and filters while they are built.
    // An instance without its filters is better than none: its processors report what they miss.
    if (!assets_.loadFromXml(element.getChildByName("Assets"), readOnly_))
        logMessage(kLogError, "Configuration '%s': its assets could not be read", name_.toRawUTF8());

    chain_.buildFromXml(element.getChildByName("Processors"));
    for (int index = 0; index < getNumProcessors(); ++index)
        processorAdded(getProcessor(index));

    if (const auto* presets = element.getChildByName("Presets"))
        readPresets(*presets);

    // Last, so that the defaults of mapped parameters override the first preset; stored tunings rely on it.
    readMetaParameters(element);
}

void Configuration::readPresets(const juce::XmlElement& element) {
    for (const auto* preset : element.getChildWithTagNameIterator("Preset")) {
        const juce::String name = requiredName(*preset);
        if (!presets_.emplace(name, *preset).second)
            throw std::runtime_error("Multiple preset with same name");
        if (loadedPresetName_.isEmpty())
            loadedPresetName_ = name;
    }
    // A processor that fails here is logged by the chain, and does not stop the instance from being built.
    if (loadedPresetName_.isNotEmpty())
        chain_.applyPresetXml(&presets_.at(loadedPresetName_));
}

void Configuration::readMetaParameters(const juce::XmlElement& element) {
    if (const auto* parameters = element.getChildByName(ParameterManager::parametersTag()))
        parameterManager_.readParametersXml(*parameters);
    if (const auto* settings = element.getChildByName("MetaParameterSettings"))
        parameterManager_.loadMappings(base64Decode(settings->getStringAttribute("mappings").toRawUTF8()),
                                       kAllMetaParameters);
    if (const auto* modes = element.getChildByName(ModeManager::modesTag()))
        modeManager_.readModesXml(*modes);
}

void Configuration::writeToXml(juce::XmlElement& target, bool asChild) const {
    juce::XmlElement& element = asChild ? *target.createNewChildElement(kTag) : target;
    writeAttributes(element);
    if (isExternal())
        element.setAttribute("external", external_);
    else
        writeContent(element);
}

void Configuration::writeAttributes(juce::XmlElement& element) const {
    element.setAttribute("name", name_);
    element.setAttribute("monoTarget", monoTarget_ ? 1 : 0);
    element.setAttribute("numOutputChannels", numOutputChannels_);
    element.setAttribute("numInputChannels", listToText(inputChannelCounts_));
    element.setAttribute("fs", listToText(sampleRates_));
    element.setAttribute("volume", volumePositionToText(volumePosition_));
    element.setAttribute("last_preset", getLoadedPresetName());
}

void Configuration::writeContent(juce::XmlElement& element) const {
    auto* processors = element.createNewChildElement("Processors");
    for (int index = 0; index < getNumProcessors(); ++index) {
        auto* child = processors->createNewChildElement("Processor");
        child->setAttribute("type", getProcessor(index)->getName());
        child->setAttribute("uuid", getProcessor(index)->getUuid().toString());
    }

    const std::string mappings = parameterManager_.saveMappings(kAllMetaParameters);
    const auto* bytes = reinterpret_cast<const unsigned char*>(mappings.data());
    element.createNewChildElement("MetaParameterSettings")
        ->setAttribute("mappings", base64Encode(bytes, static_cast<unsigned>(mappings.size())));
    element.addChildElement(parameterManager_.writeParametersXml().release());
    element.addChildElement(modeManager_.writeModesXml().release());

    auto* presets = element.createNewChildElement("Presets");
    {
        const std::lock_guard lock(presetMutex_);
        for (const auto& [name, preset] : presets_)
            presets->addChildElement(new juce::XmlElement(preset));
    }

    assets_.saveToXml(element);
}
