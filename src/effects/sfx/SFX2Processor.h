/// Spatial effects: renders up to eight channels as stereo through a preset of the project in "SFX/".
/// A new preset takes over between a fade-out and a fade-in of 200 ms each, and switching on or off
/// crossfades as long. The latency is 1024 samples, active or not.
#pragma once

#include "effects/sfx/BypassDelayLine.h"
#include "effects/sfx/SFXProject.h"
#include "effects/sfx/SFXRenderer.h"
#include "framework/FadeRecord.h"
#include "framework/ZelvoPluginProcessor.h"

#include <memory>

class SFX2Processor : public ZelvoPluginProcessor {
public:
    enum Parameter { kIsEnabled, kSelectedFilter, kLoadedProjectPath };
    static constexpr int kMaxSelection = 100;

    /// Loads the first project that the store has.
    explicit SFX2Processor(IZelvoPluginProcessorAssets* assets);

    static juce::String getTypeName() { return "SFX2"; }

    /// 1 when there is no such asset, else 0; one that is no valid project changes nothing, and is logged.
    /// Only for a processor that no other thread uses yet: the project is read without the engine lock.
    int loadProject(const juce::String& assetName);
    const SFXProject& getProject() const { return project_; }

    int getSelection() const { return selection_; }
    /// Transforms the filters of a preset that is about to be selected, on the terms of `preloadPreset`.
    /// Without this, the block at the end of the fade-out has to.
    Handover preloadSelection(int index, double sampleRate);

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource) override;
    Handover preloadPreset(const PresetPreview& preview) override;
    void beginParamsUpdate() override { selectionBeforeUpdate_ = selection_; }
    void endParamsUpdate() override;
    void activeStateChanged() override;
    juce::String getPresetListAsEnum(const juce::String& listName) override;

    int getOutputChannelCount(int, int) override { return SFXRenderer::kNumOutputs; }
    bool changesChannelCount() const override { return true; }

    void prepareToPlay(double sampleRate, int maxBlockLength) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    static constexpr float kFadeTimeMs = 200.0f;

    /// Filters that wait to be loaded; afterwards, with no `source`, those that wait to be freed.
    struct Preload {
        const SFXCoefficientSet* source = nullptr;
        std::unique_ptr<SFXRenderer::Filters> filters;
    };

    static Preload transform(const SFXCoefficientSet* set);
    const SFXCoefficientSet* findSet(int index, double sampleRate) const;
    void loadPendingPreset();
    void usePaths(bool renderer, bool bypass);
    int numInputsIn(const juce::AudioBuffer<float>& buffer) const;
    void processActive(juce::AudioBuffer<float>& buffer);

    SFXProject project_;
    juce::String projectPath_;
    int selection_ = 0;
    int selectionBeforeUpdate_ = 0;
    bool presetPending_ = false;
    Preload preload_;

    SFXRenderer renderer_;
    BypassDelayLine bypass_{SFXRenderer::kMaxInputs, SFXRenderer::kLatency};
    bool rendererRuns_ = false;
    bool bypassRuns_ = false;
    FadeRecord fade_{kFadeTimeMs};
    juce::AudioBuffer<float> bypassed_;
};
