/// A parametric equaliser whose cascades may follow the volume. They filter the audio themselves, or an FIR
/// that is made from them or read from a file does; an output gain follows. The FIR is made at a prepare or
/// a preset, and does not follow single changes of a cascade, the mode, its length or the volume.
#pragma once

#include "dsp/biquad/FiltersContainer.h"
#include "dsp/convolution/PartitionedConvolver.h"
#include "effects/brontavox/eq/CascadeFir.h"
#include "effects/brontavox/stages/DelayChangeListener.h"
#include "effects/brontavox/stages/DriveMapping.h"
#include "framework/ModuleParameterMap.h"
#include "framework/ZelvoPluginProcessor.h"

#include <memory>

class BrontaEQProcessor final : public ZelvoPluginProcessor, private FiltersContainer::Owner {
public:
    enum ParamIndex {
        kSelectedPreset,
        kSelectedPresetPath,
        kIsEnabled,
        kFirstDriveParam,
        kGainDb = kFirstDriveParam + DriveMapping::kNumParams,
        kProcMode,
        kFirLength,
        kExternalFirPath
    };

    enum class Mode { cascades, zeroPhaseFir, truncatedFir, externalFir, centredFir, keptFir };

    /// With its own index it starts with the first cascade enabled, and offers the gains to mappings.
    BrontaEQProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int cascadeCount);

    /// Not owned.
    DelayChangeListener* delayChangeListener = nullptr;

    FiltersContainer& getFilters() { return filters_; }
    Mode getMode() const { return mode_; }
    /// How the last load of an external FIR ended.
    const juce::String& getFirLoadStatus() const { return firLoadStatus_; }

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void declareParams() override;
    void paramChanged(int index, ChangeSource source) override;
    void subGroupParamChanged(int, int, ChangeSource) override { updateEverything(); }
    void endParamsUpdate() override { updateEverything(); }
    void activeStateChanged() override { updateLatency(); }
    void volumeLevelChanged() override { updateDrive(); }
    Preload planPreload(const PresetPreview& preview) override;
    const juce::String getParameterText(int index) override;

    int getModuleId() const override { return 32768; }
    const std::vector<ModuleParameter>& getModuleParameters() const override {
        return moduleParameters_.getParams();
    }
    bool applyModuleParameter(const ModuleParameter& parameter, float value) override;

    void updateLatency() override;

private:
    /// Everything that the FIR is made from.
    struct Recipe {
        Mode mode = Mode::cascades;
        int firLength = 0;
        juce::String externalFirPath;
        FiltersContainer::Settings filters;
        float drive = 1.0f;
        double sampleRate = 0.0;
        int numChannels = 0;

        bool operator==(const Recipe&) const = default;
    };

    void registerModuleParameters();
    void updateEverything();
    void updateGain();
    void updateDrive() { filters_.setDrive(drive_.driveAt(getVolumeLevel())); }

    Recipe currentRecipe() const;
    void setupFilters();
    bool canAdoptFir(const BrontaEQProcessor& standIn) const;
    void adoptFir(BrontaEQProcessor& standIn);
    zelvo::Fir makeFir();
    zelvo::Fir loadExternalFir();

    FiltersContainer filters_{this};
    DriveMapping drive_;
    float gainDb_ = 0.0f;
    float gain_ = 1.0f;
    Mode mode_ = Mode::cascades;
    /// An external FIR sets it to its own, even outside the parameter's range.
    int firLength_ = 2048;
    juce::String externalFirPath_;
    juce::String firLoadStatus_;
    ModuleParameterMap moduleParameters_;

    /// 0 until prepared.
    int blockSize_ = 0;
    PartitionedConvolver convolver_{0};
    /// Of the last set-up.
    Recipe recipe_;
    /// A second equaliser that has already taken the preset that is being applied.
    std::weak_ptr<BrontaEQProcessor> standIn_;

    // Kept for the tuning tools.
    int selectedPreset_ = 1;
    juce::String selectedPresetPath_;
};
