/// A correction filter file in memory: for each channel, blocks of coefficients for the sample rates and
/// phase types that it was designed for. Once read, only its gain and its phase preference change.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

struct QuavCoefficients {
    static constexpr int kSectionSize = 4;

    /// "FIIR" when sections follow the taps, else "FIR".
    juce::String topology;
    int sampleRate = 0;
    bool minimumPhase = false;
    /// As the file states it, or the position of the largest positive tap where it states none or -1.
    int latencySamples = 0;
    /// Carried, and never applied.
    float linearGain = 0.0f;
    std::vector<float> taps;
    /// `kSectionSize` floats each, as `FftConvolver` takes them.
    std::vector<float> sections;

    bool hasSections() const { return topology == "FIIR"; }
    int getNumSections() const { return static_cast<int>(sections.size()) / kSectionSize; }
};

/// All but the blocks is carried, and never applied.
struct QuavFilterChannel {
    juce::String name;
    int number = 0;
    float gainDb = 0.0f;
    float delayMs = 0.0f;
    float maxFilterGainDb = 0.0f;
    /// By rising sample rate.
    std::vector<QuavCoefficients> blocks;
};

class QuavFilter : public juce::ReferenceCountedObject {
public:
    using Ptr = juce::ReferenceCountedObjectPtr<QuavFilter>;

    QuavFilter(const juce::String& projectName, int channelCount);

    /// On failure the filter has no channels. A file fails when a coefficient, a section or the gain could
    /// drive the sound out of range (zdsp/core/filter_bounds.h); a block whose base64 has the wrong length is
    /// only left out. A block's latency is taken as it states it (zdsp/core/claimed_latency.h).
    bool readFromXml(const juce::XmlElement& root, bool headerOnly);
    /// Whether the last read left a block out.
    bool hasDroppedBlocks() const { return droppedBlocks_; }
    std::unique_ptr<juce::XmlElement> writeToXml(bool base64Data) const;

    /// The block in the preferred phase, or else in the other one, or else null.
    const QuavCoefficients* getCoefficients(int channel, int sampleRate, bool& phaseUsed) const;
    /// The same for the preference that `minimumPhase` holds on entry. Reads nothing that changes.
    const QuavCoefficients* findCoefficients(int channel, int sampleRate, bool& minimumPhase) const;

    /// The number of channels to build, which need not be that of the records.
    int getChannelCount() const { return channelCount_; }
    const std::vector<QuavFilterChannel>& getChannels() const { return channels_; }
    const juce::String& getProjectName() const { return projectName_; }
    bool isMinimumPhasePreferred() const { return minimumPhasePreferred_; }
    void setMinimumPhasePreferred(bool preferred) { minimumPhasePreferred_ = preferred; }
    /// Linear.
    float getFilterGain() const { return filterGain_; }
    void setFilterGain(float gain) { filterGain_ = gain; }

private:
    bool readHeader(const juce::XmlElement& quav);
    void writeHeader(juce::XmlElement& quav) const;

    int channelCount_;
    juce::String creationDate_;
    juce::String creationTime_;
    juce::String fileName_;
    juce::String numberRepresentation_ = "FloatingPoint";
    juce::String projectName_;
    juce::String technology_ = "Zelvo Quav";
    bool minimumPhasePreferred_ = true;
    float filterGain_ = 1.0f;
    std::vector<QuavFilterChannel> channels_;
    bool droppedBlocks_ = false;
};
