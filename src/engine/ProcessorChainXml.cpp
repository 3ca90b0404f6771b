/// The chain's side of the configuration XML: the list of processors, and presets.
#include "engine/ProcessorChain.h"

#include "engine/PluginRegistry.h"
#include "support/Log.h"

#include <algorithm>
#include <stdexcept>

namespace {

using PluginParameters::XmlMode;

/// The null id when the attribute is absent or holds no id.
juce::Uuid uuidOf(const juce::XmlElement& element) {
    return {element.getStringAttribute("uuid")};
}

[[noreturn]] void failToCreate(const juce::String& type) {
    logMessage(kLogError, "Fatal error: Failed to create '%s'", type.toRawUTF8());
    throw std::runtime_error("Failed to create: " + type.toStdString());
}

/// What a preset does to one processor.
struct PresetStep {
    // Members are initialised in the order of their declaration, so `preview` must stay above
    // `work`: `planPreload` is handed the finished preview. Null `values` stand for a processor
    // that the preset does not name.
    PresetStep(ZelvoPluginProcessor& target, const juce::XmlElement* values)
        : processor(&target), preview{values, target.getSampleRate(), target.getTotalNumInputChannels(),
                                      target.getTotalNumOutputChannels()},
          work(target.planPreload(preview)) {}

    void preload() {
        // Runs without the engine lock, so blocks can go on meanwhile. An empty `work` leaves
        // `handover` empty too, and `apply` then skips it.
        if (work)
            handover = work();
    }

    void apply() const {
        if (handover)
            handover();
        preview.applyTo(*processor);
    }

    ZelvoPluginProcessor* processor;
    ZelvoPluginProcessor::PresetPreview preview;
    ZelvoPluginProcessor::Preload work;
    ZelvoPluginProcessor::Handover handover;
};

bool isNamedBy(const ZelvoPluginProcessor& processor, const juce::XmlElement& child) {
    if (processor.getName() != child.getTagNameWithoutNamespace())
        return false;
    const juce::Uuid id = uuidOf(child);
    // A child without an id fits any processor of its type; one with an id fits only the processor
    // that carries it.
    return id.isNull() || processor.getUuid() == id;
}

/// The processors that the preset names, in its order, and then the others.
std::vector<PresetStep> planPreset(const ProcessorChain& chain, const juce::XmlElement& preset) {
    const juce::ScopedLock lock(chain.getLock());
    std::vector<ZelvoPluginProcessor*> pending(static_cast<size_t>(chain.getNumProcessors()));
    std::generate(pending.begin(), pending.end(),
                  [&, index = 0]() mutable { return chain.getProcessor(index++); });

    std::vector<PresetStep> steps;
    steps.reserve(pending.size());
    for (const auto* child : preset.getChildIterator()) {
        const auto named = std::find_if(pending.begin(), pending.end(),
                                        [&](const auto* processor) { return isNamedBy(*processor, *child); });
        if (named != pending.end()) {
            steps.emplace_back(**named, child);
            // A processor takes values from one child only. In a chain with two Delays, two
            // "Delay" children without ids go to the first and the second, and a third finds no
            // match and is skipped.
            pending.erase(named);
        }
    }
    for (auto* processor : pending)
        steps.emplace_back(*processor, nullptr);
    return steps;
}

/// All processors change between the same two blocks, and only that change holds a block up.
void applyPreset(const ProcessorChain& chain, const juce::XmlElement& preset) {
    std::vector<PresetStep> steps = planPreset(chain, preset);
    // The steps keep plain pointers to the processors and the lock is free here, which is why none
    // may be removed meanwhile. An exception in this loop leaves before any step has been applied.
    for (auto& step : steps)
        step.preload();

    const juce::ScopedLock lock(chain.getLock());
    for (const auto& step : steps)
        step.apply();
}

} // namespace

ZelvoPluginProcessor& ProcessorChain::createProcessor(const juce::String& type, const juce::Uuid& id,
                                                      bool sorted) {
    auto created = PluginRegistry::createPlugin(type, assets_);
    if (!created)
        failToCreate(type);
    // Taken before the move below, which leaves `created` empty; the chain owns the object from
    // then on.
    ZelvoPluginProcessor& processor = *created;
    try {
        processor.setUuid(id.isNull() ? juce::Uuid() : id);
        addProcessor(std::move(created), sorted);
    } catch (...) {
        failToCreate(type);
    }
    return processor;
}

void ProcessorChain::buildFromXml(const juce::XmlElement* processorsElement) {
    // Comes before the null check, so a null element also leaves the chain empty.
    clear();
    if (processorsElement == nullptr)
        throw std::runtime_error("Can't be called with nullptr");
    // Document order becomes processing order, since `sorted` is false. If one child fails, the
    // exception passes on and the processors created before it stay in the chain.
    for (const auto* child : processorsElement->getChildIterator())
        if (!child->isTextElement())
            createProcessor(child->getStringAttribute("type"), uuidOf(*child), false);
}

bool ProcessorChain::applyPresetXml(const juce::XmlElement* presetElement) {
    if (presetElement == nullptr)
        return false;
    try {
        applyPreset(*this, *presetElement);
        return true;
    } catch (const std::exception& error) {
        logMessage(kLogError, "Failed to apply preset '%s': %s",
                   presetElement->getStringAttribute("name").toRawUTF8(), error.what());
    } catch (...) {
        logMessage(kLogError, "Failed to apply preset '%s'",
                   presetElement->getStringAttribute("name").toRawUTF8());
    }
    return false;
}

void ProcessorChain::writeProcessorsToXml(juce::XmlElement* parent) const {
    if (parent == nullptr)
        return;
    const juce::ScopedLock lock(lock_);
    for (const auto& processor : processors_) {
        // The type name as the tag, together with the id, is what `isNamedBy` matches, so a saved
        // state finds its own processor again even among several of one type.
        auto* child = parent->createNewChildElement(processor->getName());
        child->setAttribute("uuid", processor->getUuid().toString());
        processor->writeToXml(child, false, true, XmlMode::state);
    }
}

void ProcessorChain::resetAllToDefaults() {
    const juce::ScopedLock lock(lock_);
    // `process` takes the same lock, so no block runs with only some of the processors reset.
    for (const auto& processor : processors_)
        processor->resetToDefaultsNotifying(true, true, true);
}
