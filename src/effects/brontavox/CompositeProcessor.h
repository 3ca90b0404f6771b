/// An effect made of stages, which are processors themselves and the sub-groups of its parameter tree.
/// `Base` is `ZelvoPluginProcessor` or a class derived from it. The subclass owns the stages and routes the
/// audio between them.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

#include <vector>

// Keeps a list of pointers to the subclass's stages and uses it for reset, parameters, preloading,
// processing and latency. The subclass calls `addStage` for its member stages and then
// `buildParameterIndex` in its constructor. The list does not own the stages, so they must live as
// long as it is used. Its order sets both the parameter groups and the order in `runAllStages`.
template <class Base>
class CompositeProcessor : public Base {
public:
    using Handover = ZelvoPluginProcessor::Handover;
    using Preload = ZelvoPluginProcessor::Preload;
    using PresetPreview = ZelvoPluginProcessor::PresetPreview;

    enum ParamIndex { kIsEnabled, kSelectedPreset, kSelectedPresetPath, kNumCommonParams };

    void releaseResources() override {}

    void reset() override {
        for (ZelvoPluginProcessor* stage : stages_)
            stage->reset();
    }

    void declareParams() final {
        this->addBoolParam(kIsEnabled, "isEnabled", this->enabled_);
        this->addIntParam(kSelectedPreset, "selectedPreset", selectedPreset_, 0, 1000);
        this->addStringParam(kSelectedPresetPath, "selectedPresetPath", selectedPresetPath_,
                             {.hostVisible = false});
        // A virtual call, which reaches the subclass only once the constructor of this base has
        // finished. Own parameters start at index 3, after the common ones.
        declareOwnParams();
        for (ZelvoPluginProcessor* stage : stages_)
            this->addGroup(this->getNumGroups(), *stage);
    }

    // Works in three steps. Planning asks each stage for a preload and skips those with nothing to
    // do. Running the result does the stages' preparation and collects their handovers. Calling
    // the combined handover passes the results on, in stage order. The closures own the lists they
    // go through, so they do not depend on the local vectors here.
    Preload planPreload(const PresetPreview& preview) final {
        std::vector<Preload> preloads;
        for (ZelvoPluginProcessor* stage : stages_)
            if (Preload preload = stage->planPreload(previewOf(*stage, preview)))
                preloads.push_back(std::move(preload));

        return [preloads = std::move(preloads)]() -> Handover {
            std::vector<Handover> handovers;
            for (const Preload& preload : preloads)
                if (Handover handover = preload())
                    handovers.push_back(std::move(handover));
            return [handovers = std::move(handovers)] {
                for (const Handover& handover : handovers)
                    handover();
            };
        };
    }

protected:
    CompositeProcessor(IZelvoPluginProcessorAssets* assets, const juce::String& typeName)
        : Base(assets, typeName, 2, 0) {}

    /// In the order of the sub-groups, before `buildParameterIndex`.
    void addStage(ZelvoPluginProcessor& stage, const juce::String& name) {
        stage.setTypeName(name);
        stages_.push_back(&stage);
    }

    /// Adds parameters from `kNumCommonParams` on.
    virtual void declareOwnParams() {}

    void runStage(ZelvoPluginProcessor& stage, juce::AudioBuffer<float>& buffer) {
        // Stages get no MIDI from the host, only this member buffer, so no new one is made per
        // call.
        stage.processBlock(buffer, noEvents_);
    }

    void runAllStages(juce::AudioBuffer<float>& buffer) {
        for (ZelvoPluginProcessor* stage : stages_)
            runStage(*stage, buffer);
    }

    int sumStageLatencies() const {
        int latency = 0;
        for (const ZelvoPluginProcessor* stage : stages_)
            latency += stage->getLatencySamples();
        return latency;
    }

private:
    static PresetPreview previewOf(const ZelvoPluginProcessor& stage, const PresetPreview& whole) {
        // Tells a preset without an entry for this stage from having no values at all: both give a
        // null child, but only the first keeps the flag true. The rate and channel counts are the
        // stage's own, which may differ from the composite's.
        const bool hasValues = whole.values != nullptr;
        return {hasValues ? whole.values->getChildByName(stage.getXmlName()) : nullptr, stage.getSampleRate(),
                stage.getTotalNumInputChannels(), stage.getTotalNumOutputChannels(), hasValues};
    }

    std::vector<ZelvoPluginProcessor*> stages_;
    juce::MidiBuffer noEvents_;

    // Kept for the tuning tools.
    int selectedPreset_ = 1;
    juce::String selectedPresetPath_;
};
