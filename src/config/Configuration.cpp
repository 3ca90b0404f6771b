#include "config/Configuration.h"

#include "framework/ZelvoPluginProcessor.h"
#include "support/LeadingInt.h"

#include <stdexcept>

Configuration::Configuration()
    : chain_(&assets_), parameterManager_(chain_), modeManager_([this](int id, float value) {
          parameterManager_.setParameter(MetaParameterId(id), value);
      }) {
    listFromText(kDefaultInputChannelCounts, inputChannelCounts_);
    listFromText(kDefaultSampleRates, sampleRates_);
}

Configuration::~Configuration() = default;

juce::String Configuration::getIdentityText() const {
    if (isExternal())
        return external_;
    juce::String text = name_;
    text << (monoTarget_ ? 1 : 0) << numOutputChannels_ << listToText(inputChannelCounts_)
         << listToText(sampleRates_) << assets_.getDigest();
    for (int index = 0; index < getNumProcessors(); ++index)
        text << getProcessor(index)->getUuid().toString();
    return text;
}

bool Configuration::hasPreset(const juce::String& name) const {
    const std::lock_guard lock(presetMutex_);
    return presets_.contains(name);
}

int Configuration::getNumPresets() const {
    const std::lock_guard lock(presetMutex_);
    return static_cast<int>(presets_.size());
}

juce::StringArray Configuration::getPresetNames() const {
    const std::lock_guard lock(presetMutex_);
    juce::StringArray names;
    for (const auto& [name, preset] : presets_)
        names.add(name);
    return names;
}

juce::String Configuration::getLoadedPresetName() const {
    const std::lock_guard lock(presetMutex_);
    return loadedPresetName_;
}

bool Configuration::loadPreset(const juce::String& name) {
    const std::lock_guard lock(presetMutex_);
    const juce::XmlElement& preset = presets_.at(name);
    if (!chain_.applyPresetXml(&preset))
        return false;
    loadedPresetName_ = name;
    return true;
}

void Configuration::setName(const juce::String& name) {
    requireWritable();
    name_ = name;
    changed();
}

void Configuration::setNumOutputChannels(int numChannels) {
    requireWritable();
    numOutputChannels_ = numChannels;
    changed();
}

void Configuration::setMonoTarget(bool monoTarget) {
    requireWritable();
    monoTarget_ = monoTarget;
    changed();
}

void Configuration::setVolumePosition(int position) {
    requireWritable();
    volumePosition_ = position;
}

void Configuration::setExternal(const juce::String& fileName) {
    external_ = fileName;
    changed();
}

void Configuration::changeListEntry(const juce::SortedSet<int>& list, int value, bool add) {
    requireWritable();
    if (&list != &inputChannelCounts_ && &list != &sampleRates_)
        throw std::invalid_argument("not a list of this configuration");
    auto& ownList = &list == &sampleRates_ ? sampleRates_ : inputChannelCounts_;
    if (add)
        ownList.add(value);
    else
        ownList.removeValue(value);
    changed();
}

bool Configuration::addPreset(const juce::String& name) {
    requireWritable();
    {
        const std::lock_guard lock(presetMutex_);
        if (presets_.contains(name))
            return false;
        presets_.emplace(name, capturePreset(name));
        loadedPresetName_ = name;
    }
    changed();
    return true;
}

bool Configuration::removePreset(const juce::String& name) {
    requireWritable();
    {
        const std::lock_guard lock(presetMutex_);
        if (presets_.erase(name) == 0)
            return false;
    }
    changed();
    return true;
}

bool Configuration::updatePreset(const juce::String& name) {
    if (isExternal())
        return false;
    requireWritable();
    const std::lock_guard lock(presetMutex_);
    const auto preset = presets_.find(name);
    if (preset == presets_.end())
        return false;
    preset->second = capturePreset(name);
    return true;
}

bool Configuration::updateLoadedPreset() {
    return updatePreset(getLoadedPresetName());
}

bool Configuration::copyPreset(const juce::String& from, const juce::String& to) {
    requireWritable();
    {
        const std::lock_guard lock(presetMutex_);
        const auto source = presets_.find(from);
        const auto target = presets_.find(to);
        if (source == presets_.end() || target == presets_.end())
            return false;
        target->second = source->second;
        target->second.setAttribute("name", to);
    }
    changed();
    return true;
}

void Configuration::addProcessor(const juce::String& type) {
    requireWritable();
    ZelvoPluginProcessor& processor = chain_.createProcessor(type, juce::Uuid(), true);
    changed();
    processorAdded(&processor);
}

void Configuration::listFromText(const juce::String& text, juce::SortedSet<int>& set) {
    set.clear();
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
        set.add(zelvo::leadingInt(token.toRawUTF8()));
}

juce::String Configuration::listToText(const juce::SortedSet<int>& set) {
    juce::StringArray values;
    for (const int value : set)
        values.add(juce::String(value));
    return values.joinIntoString(",");
}

juce::XmlElement Configuration::capturePreset(const juce::String& name) const {
    juce::XmlElement preset("Preset");
    preset.setAttribute("name", name);
    chain_.writeProcessorsToXml(&preset);
    return preset;
}

void Configuration::requireWritable() const {
    if (readOnly_)
        throw std::runtime_error("configuration is read-only");
}
