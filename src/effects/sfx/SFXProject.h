/// An SFX project file: named presets, each with a set of FIR filters for every sample rate it supports.
/// The readers return 0, or 1 for a wrong element, a count out of bounds or a tap that is not finite; what
/// they had read by then stays. They neither log nor throw.
#pragma once

#include "dsp/convolution/MimoFftConvolver.h"
#include "dsp/taps/TapCoding.h"

#include <vector>

class SFXCoefficientSet {
public:
    /// `budget` is that of the whole file.
    int readFromXml(const juce::XmlElement& element, zelvo::TapBudget& budget);

    int getSampleRate() const { return sampleRate_; }
    bool hasLateFilters() const { return hasLateFilters_; }
    /// By [input][output].
    const MimoFilterMatrix& getEarlyMatrix() const { return early_; }
    /// The same for a single input, the sum of them all.
    const MimoFilterMatrix& getLateMatrix() const { return late_; }

private:
    bool readEarly(const juce::XmlElement& filters, zelvo::TapBudget& budget);
    bool readLate(const juce::XmlElement& filters, zelvo::TapBudget& budget);

    int sampleRate_ = 0;
    bool hasLateFilters_ = false;
    MimoFilterMatrix early_;
    MimoFilterMatrix late_;
};

class SFXPreset {
public:
    int readFromXml(const juce::XmlElement& element, zelvo::TapBudget& budget);

    const juce::String& getName() const { return name_; }
    /// The first set for this rate, or null.
    const SFXCoefficientSet* findCoefficientSet(int sampleRate) const;

private:
    juce::String name_;
    std::vector<SFXCoefficientSet> sets_;
};

class SFXProject {
public:
    /// `root` may be null.
    int readFromXml(const juce::XmlElement* root);

    const juce::String& getName() const { return name_; }
    const juce::String& getCreationDate() const { return creationDate_; }
    int getNumPresets() const { return static_cast<int>(presets_.size()); }
    bool hasPreset(int index) const { return index >= 0 && index < getNumPresets(); }
    /// The preset must exist.
    const SFXPreset& getPreset(int index) const { return presets_[index]; }

private:
    juce::String name_;
    juce::String creationDate_;
    std::vector<SFXPreset> presets_;
};
