/// One named configuration of the document and, once read, the instance behind a handle: its attributes,
/// assets, processor chain, meta parameters, modes and presets.
/// Presets may be loaded and queried from any thread while audio runs; reading and editing need it alone.
#pragma once

#include "config/meta/ModeManager.h"
#include "config/meta/ParameterManager.h"
#include "engine/ProcessorChain.h"
#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>

class Configuration {
public:
    /// Where the host is to apply its own volume, relative to the chain.
    enum VolumePosition : int { kVolumeBefore = 0, kVolumeAfter = 1, kVolumeUnspecified = 2 };

    static constexpr const char* kTag = "Configuration";

    Configuration();
    virtual ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    /// Builds everything from a "Configuration" element and applies its first or "last_preset" preset.
    /// An "external" file is looked for in `folder`. After an exception the object is only fit to be deleted.
    void readFromXml(const juce::XmlElement& element, const juce::File& folder, bool forceReadOnly);

    /// Writes into `target` itself, or into a new "Configuration" child of it.
    void writeToXml(juce::XmlElement& target, bool asChild) const;

    // Attributes

    const juce::String& getName() const { return name_; }
    const juce::SortedSet<int>& getInputChannelCounts() const { return inputChannelCounts_; }
    const juce::SortedSet<int>& getSampleRates() const { return sampleRates_; }
    int getNumOutputChannels() const { return numOutputChannels_; }
    bool isMonoTarget() const { return monoTarget_; }
    int getVolumePosition() const { return volumePosition_; }
    bool isReadOnly() const { return readOnly_; }
    juce::String getExternal() const { return external_; }
    bool isExternal() const { return external_.isNotEmpty(); }

    /// False when the external file is missing, which leaves the attributes and nothing else.
    bool isUsable() const { return usable_; }

    /// A text that tells this configuration from others: attributes, asset digest and processor ids.
    juce::String getIdentityText() const;

    // Parts

    ProcessorChain& getProcessorChain() { return chain_; }
    int getNumProcessors() const { return chain_.getNumProcessors(); }
    /// Null when out of range.
    ZelvoPluginProcessor* getProcessor(int index) const { return chain_.getProcessor(index); }
    ParameterManager& getParameterManager() { return parameterManager_; }
    ModeManager& getModeManager() { return modeManager_; }

    // Presets

    bool hasPreset(const juce::String& name) const;
    /// In code-point order, which is the order of the host's preset indexes.
    juce::StringArray getPresetNames() const;
    int getNumPresets() const;
    juce::String getLoadedPresetName() const;

    /// Throws std::out_of_range for an unknown name, and returns false when a processor fails to take its
    /// values; the loaded name then stays. Call it without the engine lock, which it takes as needed.
    [[nodiscard]] bool loadPreset(const juce::String& name);

    // Editing. All but `setExternal` throw std::runtime_error when the configuration is read-only.

    void setName(const juce::String& name);
    void setNumOutputChannels(int numChannels);
    void setMonoTarget(bool monoTarget);
    void setVolumePosition(int position);
    void setExternal(const juce::String& fileName);

    /// `list` is `getInputChannelCounts()` or `getSampleRates()`.
    void changeListEntry(const juce::SortedSet<int>& list, int value, bool add);

    /// Stores the processors' current state under a new name and makes that the loaded preset.
    bool addPreset(const juce::String& name);
    bool removePreset(const juce::String& name);
    /// Stores the processors' current state in an existing preset. False for an external configuration.
    bool updatePreset(const juce::String& name);
    bool updateLoadedPreset();
    /// Both presets must exist.
    bool copyPreset(const juce::String& from, const juce::String& to);

    /// Creates a processor and inserts it where its order key puts it.
    void addProcessor(const juce::String& type);

    /// Reads comma-separated integers; a token without digits counts as 0.
    static void listFromText(const juce::String& text, juce::SortedSet<int>& set);
    static juce::String listToText(const juce::SortedSet<int>& set);

protected:
    /// Hooks for an editor.
    virtual void processorAdded(ZelvoPluginProcessor*) {}
    virtual void changed() {}

private:
    static constexpr const char* kDefaultInputChannelCounts = "2";
    static constexpr const char* kDefaultSampleRates = "44100,48000";
    static constexpr int kDefaultNumOutputChannels = 2;

    void readAttributes(const juce::XmlElement& element, bool forceReadOnly);
    void readContent(const juce::XmlElement& element);
    void readPresets(const juce::XmlElement& element);
    void readMetaParameters(const juce::XmlElement& element);
    void writeAttributes(juce::XmlElement& element) const;
    void writeContent(juce::XmlElement& element) const;
    juce::XmlElement capturePreset(const juce::String& name) const;
    void requireWritable() const;

    // Each of these four refers to those before it.
    ZelvoPluginProcessorMemoryAssets assets_;
    ProcessorChain chain_;
    ParameterManager parameterManager_;
    ModeManager modeManager_;

    juce::String name_;
    juce::SortedSet<int> inputChannelCounts_;
    juce::SortedSet<int> sampleRates_;
    int numOutputChannels_ = kDefaultNumOutputChannels;
    bool monoTarget_ = false;
    int volumePosition_ = kVolumeAfter;
    bool readOnly_ = false;
    juce::String external_;
    bool usable_ = true;

    std::map<juce::String, juce::XmlElement> presets_;
    juce::String loadedPresetName_;
    /// Keeps preset loads apart and guards the presets and the loaded name, so that an editor may change
    /// them while a host loads one. Taken before the engine lock; no block takes it.
    mutable std::mutex presetMutex_;
};
