#include "framework/ZelvoPluginProcessor.h"

#include "framework/XmlBlob.h"

namespace {

constexpr std::uint32_t kCheckWordMask = 0x5a50524fU;
constexpr float kInactiveLevelDb = -60.0f;
constexpr float kLowestReportedLevelDb = -70.0f;

} // namespace

ZelvoPluginProcessor::ZelvoPluginProcessor(IZelvoPluginProcessorAssets* assets, const juce::String& typeName,
                                           int orderMajor, int orderMinor, bool forcedMode)
    : PluginProcessor(typeName), checkWord_(expectedCheckWord()), assets_(assets), typeName_(typeName),
      orderKey_(static_cast<std::uint32_t>(orderMajor) << 16 | static_cast<std::uint32_t>(orderMinor)),
      forcedMode_(forcedMode) {}

std::uint32_t ZelvoPluginProcessor::expectedCheckWord() const {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)) ^ kCheckWordMask;
}

ZelvoPluginProcessor* ZelvoPluginProcessor::validate(ZelvoPluginProcessor* processor) {
    return processor != nullptr && processor->checkWord_ == processor->expectedCheckWord() ? processor
                                                                                           : nullptr;
}

juce::String ZelvoPluginProcessor::getQualifiedName() const {
    juce::String name;
    for (const ParamGroup* group = getParent(); group != nullptr; group = group->getParent())
        name << group->getGroupName() << ":";
    return name + typeName_;
}

bool ZelvoPluginProcessor::isActive() const {
    return (globallyEnabled_ && enabled_ && volumeLevelDb_ > kInactiveLevelDb) || (forcedMode_ && forced_);
}

void ZelvoPluginProcessor::setSwitch(bool& flag, bool value) {
    if (flag == value)
        return;
    const bool wasActive = isActive();
    flag = value;
    reportActiveState(wasActive);
    updateHostDisplay();
}

void ZelvoPluginProcessor::setVolumeLevel(float levelDb) {
    const bool wasActive = isActive();
    volumeLevelDb_ = levelDb;
    reportActiveState(wasActive);
    if (levelDb >= kLowestReportedLevelDb)
        volumeLevelChanged();
}

void ZelvoPluginProcessor::reportActiveState(bool wasActive) {
    if (isActive() == wasActive)
        return;
    activeStateChanged_ = true;
    activeStateChanged();
}

void ZelvoPluginProcessor::PresetPreview::applyTo(ParamGroup& group) const {
    if (values == nullptr && !keepsValues) {
        group.resetToDefaultsNotifying(true, true, true);
    } else {
        group.readFromXml(values, true, XmlMode::state);
        group.applyLoadedValuesNotifying(true, true, true);
    }
}

ZelvoPluginProcessor::Preload ZelvoPluginProcessor::planPreload(const PresetPreview& preview) {
    return [this, preview] { return preloadPreset(preview); };
}

const std::vector<ModuleParameter>& ZelvoPluginProcessor::getModuleParameters() const {
    static const std::vector<ModuleParameter> none;
    return none;
}

void ZelvoPluginProcessor::getStateInformation(juce::MemoryBlock& destination) {
    juce::XmlElement root(getName());
    writeToXml(&root, false, true, XmlMode::state);
    destination = zelvo::makeXmlBlob(root);
}

void ZelvoPluginProcessor::setStateInformation(const void* data, int size) {
    const auto root = zelvo::parseXmlBlob(data, size);
    if (root == nullptr || root->getTagName() != getName())
        return;
    readFromXml(root.get(), true, XmlMode::state);
    applyLoadedValuesNotifying(true, true, true);
}

void ZelvoPluginProcessor::fillInPluginDescription(juce::PluginDescription& description) const {
    description.name = "Zelvo";
    description.descriptiveName = getName();
    description.pluginFormatName = "Zelvo";
    description.category = "Zelvo";
    description.manufacturerName = "Zelvo";
    description.version = "1.0.0";
    description.fileOrIdentifier = uuid_.toString();
    description.isInstrument = false;
    description.numInputChannels = getTotalNumInputChannels();
    description.numOutputChannels = getTotalNumOutputChannels();
}
