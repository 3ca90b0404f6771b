/// The base of every effect: a parameter tree that processes audio, with the switches that decide whether it
/// is active. An effect supplies `declareParams`, `prepareToPlay`, `releaseResources` and `processBlock`.
/// No locks: the engine lock keeps control calls out of a running block.
#pragma once

#include "framework/ModuleParameter.h"
#include "framework/PluginProcessor.h"
#include "framework/assets/IZelvoPluginProcessorAssets.h"
#include "zdsp/core/param_address.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZelvoPluginProcessor : public PluginParameters::PluginProcessor {
public:
    /// `processor` if it points at a processor, else null.
    static ZelvoPluginProcessor* validate(ZelvoPluginProcessor* processor);

    IZelvoPluginProcessorAssets* getAssets() const { return assets_; }
    /// A sorted chain runs its processors by rising key.
    std::uint32_t getOrderKey() const { return orderKey_; }
    void setUuid(const juce::Uuid& uuid) { uuid_ = uuid; }
    const juce::Uuid& getUuid() const { return uuid_; }
    /// A composite effect renames its stages, for the log; `getName` and the XML tag stay as they are.
    void setTypeName(const juce::String& name) { typeName_ = name; }
    const juce::String& getTypeName() const { return typeName_; }
    /// The names of the enclosing groups, nearest first, then the type name; joined by ":".
    juce::String getQualifiedName() const;

    // The active state.

    /// Enabled both ways and louder than -60 dB, or forced.
    bool isActive() const;

    void setEnabled(bool enabled) { setSwitch(enabled_, enabled); }
    bool isEnabled() const { return enabled_; }
    /// The enable of the whole instance.
    void setGloballyEnabled(bool enabled) { setSwitch(globallyEnabled_, enabled); }
    bool isGloballyEnabled() const { return globallyEnabled_; }
    /// Ignored outside forced mode.
    void setForcedActive(bool forced) { setSwitch(forced_, forcedMode_ && forced); }
    bool isForcedActive() const { return forced_; }
    bool isForcedMode() const { return forcedMode_; }
    void setVolumeLevel(float levelDb);
    float getVolumeLevel() const { return volumeLevelDb_; }

    /// Stays set from a change until the effect clears it, as a rule when its crossfade has ended.
    bool isActiveStateChanged() const { return activeStateChanged_; }
    void clearActiveStateChanged() { activeStateChanged_ = false; }

    /// `isActive` has flipped through one of the setters above.
    virtual void activeStateChanged() {}
    /// Follows every `setVolumeLevel` of -70 dB or more.
    virtual void volumeLevelChanged() {}

    // What the engine asks.

    virtual int getOutputChannelCount(int inputChannels, int /*engineOutputChannels*/) {
        return inputChannels;
    }
    virtual bool changesChannelCount() const { return false; }
    /// Whether samples that are not audio could stay in the processor beyond its delay, as they do in a
    /// recursive filter or a level detector. One whose output depends only on its recent input, through gains
    /// that are bounded, says no, and the engine then does not check its output.
    virtual bool keepsRecursiveState() const { return true; }
    virtual bool isUtilityProcessor() const { return false; }
    virtual int reservedQuery() const { return 0; }
    /// The effect's presets or filters as the source text of a C enumeration.
    virtual juce::String getPresetListAsEnum(const juce::String& /*listName*/) { return {}; }

    // Taking a preset without holding up the audio.

    /// The preset that is about to be applied, and what the processor was prepared for (a rate of 0:
    /// nothing).
    struct PresetPreview {
        const juce::XmlElement* values; ///< This processor's element; null when it returns to its defaults.
        double sampleRate;
        int numInputChannels;
        int numOutputChannels;
        /// For a stage that the element of its effect leaves out: null `values` then change nothing.
        bool keepsValues = false;

        void applyTo(ParamGroup& group) const;
    };
    using Handover = std::function<void()>;
    using Preload = std::function<Handover()>;

    /// The place to parse files and to design and transform filters. It runs outside the engine lock, beside
    /// blocks and other calls, so it may read only the preview and the asset store. Its result is called
    /// under the lock just before the values are applied, to hand over what was made, and is deleted outside
    /// it.
    virtual Handover preloadPreset(const PresetPreview&) { return {}; }
    /// Runs under the lock, and by default returns the call of `preloadPreset`. An effect whose filters also
    /// depend on its present settings, or on what another call may replace, overrides this instead, and gives
    /// the work a copy of them.
    virtual Preload planPreload(const PresetPreview& preview);

    // What meta-parameter mappings use. See ModuleParameterMap.h.

    /// 0 for a processor that mappings cannot reach.
    virtual int getModuleId() const { return 0; }
    virtual const std::vector<ModuleParameter>& getModuleParameters() const;
    virtual bool applyModuleParameter(const ModuleParameter&, float /*value*/) { return false; }
    virtual bool setModuleParameter(zdsp_param_address, float /*value*/) { return true; }

    // JUCE's interface.

    void getStateInformation(juce::MemoryBlock& destination) override;
    /// Ignores anything but the state of a processor of this type.
    void setStateInformation(const void* data, int size) override;
    void fillInPluginDescription(juce::PluginDescription& description) const override;
    const juce::String getParameterText(int index) override { return {getParameter(index), 2}; }

    /// Leaves every channel as it is, where JUCE would clear the outputs beyond the inputs.
    void processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    const juce::String getInputChannelName(int channel) const override { return juce::String(channel); }
    const juce::String getOutputChannelName(int channel) const override { return juce::String(channel); }
    bool isInputChannelStereoPair(int) const override { return true; }
    bool isOutputChannelStereoPair(int) const override { return true; }
    bool silenceInProducesSilenceOut() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

protected:
    /// `assets` is not owned. `typeName` is what `getName` returns, and the tag of the processor's XML.
    ZelvoPluginProcessor(IZelvoPluginProcessorAssets* assets, const juce::String& typeName, int orderMajor,
                         int orderMinor, bool forcedMode = false);

    /// Parameters may be bound to these; their changes then bypass `activeStateChanged`.
    bool enabled_ = true;
    bool forced_ = false;

private:
    std::uint32_t expectedCheckWord() const;
    void setSwitch(bool& flag, bool value);
    void reportActiveState(bool wasActive);

    std::uint32_t checkWord_;
    IZelvoPluginProcessorAssets* assets_;
    juce::String typeName_;
    std::uint32_t orderKey_;
    juce::Uuid uuid_;
    float volumeLevelDb_ = 0.0f;
    bool globallyEnabled_ = true;
    bool forcedMode_;
    bool activeStateChanged_ = false;
};
