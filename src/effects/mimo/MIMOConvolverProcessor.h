/// Turns the chain's channels into the engine's outputs through a matrix of FIR filters, 1024 samples late.
/// Four slots each hold a filter file and a gain, and one of them is heard. Files are parsed and
/// transformed outside the engine lock, and a change of slot allocates nothing.
#pragma once

#include "effects/mimo/MimoSlot.h"
#include "framework/ZelvoPluginProcessor.h"

#include <array>

class MIMOConvolverProcessor : public ZelvoPluginProcessor {
public:
    enum Parameter { kIsEnabled, kActivePreset, kDspGain };
    enum Group { kLoadedPreset, kDspGains };
    static constexpr int kNumSlots = 4;

    MIMOConvolverProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    static juce::String getTypeName() { return "MIMOConvolver"; }

    /// Gives the convolver the active slot's filters, which know nothing of earlier input. False, and the
    /// audio passes unfiltered, when the slot has none for the sample rate.
    bool applyActivePreset();

    void declareParams() override;
    void paramChanged(int, ChangeSource) override { applyActivePreset(); }
    Handover preloadPreset(const PresetPreview& preview) override;
    void endParamsUpdate() override;
    void activeStateChanged() override { reportLatency(); }
    const juce::String getParameterText(int index) override;

    int getOutputChannelCount(int, int engineOutputChannels) override { return engineOutputChannels; }
    bool changesChannelCount() const override { return true; }

    void prepareToPlay(double, int) override;
    void releaseResources() override {}
    void reset() override { convolver_.reset(); }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    /// The outcome of reading the file `name`; without `slot`, the one in place stays.
    struct ReadFile {
        juce::String name;
        std::optional<zelvo::MimoSlot> slot;
    };

    ReadFile readFile(const juce::String& name, const zelvo::MimoSlot::Format& format) const;
    void install(int index, ReadFile& file);
    void returnFilters();
    zelvo::MimoSlot::Format currentFormat() const;
    void reportLatency();

    float overallGain_ = 1.0f;
    int activeSlot_ = 0;
    std::array<juce::String, kNumSlots> fileNames_;
    std::array<float, kNumSlots> slotGains_{1.0f, 1.0f, 1.0f, 1.0f};

    std::array<zelvo::MimoSlot, kNumSlots> slots_;
    std::array<juce::String, kNumSlots> lastReadNames_;
    /// The preset being applied has had its files read already.
    bool preloaded_ = false;

    /// It plays on through a change of filters, which it borrows from the active slot.
    MimoFftConvolver convolver_{zelvo::MimoSlot::kFftSize, 2, 2};
    MimoFftConvolver* lender_ = nullptr;
};
