/// A filter-bank file: for each channel, FIR filters for several sample rates and phase types.
/// Reading and writing allocate, so they belong on the control thread.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

enum class FilterPhaseType { NotSet = -1, LinearPhase, MinimumPhase, MixedPhase, Unknown };

struct FilterBankFilter {
    juce::String topology;
    int sampleRate = 0;
    int avgDelaySamples = 0;
    int loCutoff = 0; ///< Hz
    int hiCutoff = 0; ///< Hz
    int stopbandAttenuationDb = 0;
    int transitionBandwidthHz = 0;
    std::vector<float> taps;
    FilterPhaseType phaseType = FilterPhaseType::NotSet;

    int tapCount() const { return static_cast<int>(taps.size()); }
    /// At least one tap, all of them finite and together of a bounded gain (zdsp/core/filter_bounds.h). The
    /// reader does not insist on it; its users do.
    bool isUsable() const;
    /// The stated delay as the latency counts it, which may lie past the taps (zdsp/core/claimed_latency.h).
    int boundedDelay() const;
};

struct FilterBankChannel {
    /// Only stored: channels are addressed by their position.
    int number = 0;
    std::vector<FilterBankFilter> filters;
};

struct FilterBankFile {
    /// As the header states it, which need not be the number of `channels`.
    int channelCount = 0;
    int subSampleFactor = 1;
    juce::String creationDate;
    juce::String fileName;
    juce::String filterBankType;
    juce::String numberRepresentation;
    juce::String projectName;
    std::vector<FilterBankChannel> channels;

    /// The channel's first filter for that rate and phase type, or null.
    const FilterBankFilter* findFilter(int channel, int sampleRate, FilterPhaseType phaseType) const;
    /// Whether each of the first `numChannels` channels has such a filter.
    bool hasFilters(int sampleRate, int numChannels, FilterPhaseType phaseType) const;
    void clear() { *this = {}; }
};

inline constexpr int kFilterBankOk = 0;
inline constexpr int kFilterBankMalformed = 2;
inline constexpr int kMaxFilterBankTaps = 1 << 20;

/// Reads the "Filterbank" child of `root`. Without one, or when a filter lacks its "FIR" or states an
/// impossible number of taps, the result is `kFilterBankMalformed` and the file has no channels.
int readFilterBankFile(FilterBankFile& file, const juce::XmlElement* root, bool headerOnly);

/// The whole document, with the taps as text.
std::unique_ptr<juce::XmlElement> writeFilterBankFile(const FilterBankFile& file);
