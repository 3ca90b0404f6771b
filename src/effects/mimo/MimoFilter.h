/// The "MIMO" element of a filter file: a matrix of FIR filters from every input to every output, once for
/// each sample rate. Reading throws std::runtime_error and rolls nothing back.
#pragma once

#include "dsp/convolution/MimoFftConvolver.h"
#include "dsp/taps/TapCoding.h"

#include <vector>

struct MimoFilterSet {
    /// Gathers the "Coefficients" elements of one sample rate. `budget` is that of the whole file.
    void readCoefficients(const juce::XmlElement& mimo, int sampleRate, zelvo::TapBudget& budget);

    int fs = 0;
    int minPhase = 0; ///< Describes the filters, like `topology`; neither affects the sound.
    juce::String topology = "FIR";
    MimoFilterMatrix coefficients; ///< By [output][input]. An output that the file leaves out has no inputs.
};

struct MimoFilter {
    void readFromXml(const juce::XmlElement& mimo);

    /// Null when the filter was not made for this rate.
    const MimoFilterSet* findFilterSet(int fs) const;

    /// Whether the lag is at least 0: one that is below 0 or not finite counts as none.
    bool hasSmoothingLag() const;
    /// The delay that the filters themselves add, in milliseconds. Throws when there is none on record.
    float getSmoothingLag() const;

    int numInputs = 0;
    int numOutputs = 0;
    juce::StringArray outputNames;
    juce::StringArray inputNames;
    std::vector<MimoFilterSet> filterSets;
    /// -1 when the file states none.
    float smoothingLagMs = -1.0f;
};
