/// Lets the processors run at 44100 or 48000 Hz under a host at twice or four times that rate. What lies
/// above their band is not lost: it goes round them, delayed by their latency. Only `setup` allocates.
#pragma once

#include "engine/RateConverterStage.h"
#include "engine/RateFilterDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/// The rate in Hz at which the processors run under a host rate; 0 when that is not supported.
int getProcessingRate(int hostRate);

class RateConverter {
public:
    RateConverter() = default;
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    /// Activates the converter, for a factor of 2 or 4. If this throws, it is left inactive.
    void setup(int hostRate, int processingRate, int hostBlockLength, int numInputChannels,
               int numOutputChannels);

    /// An inactive converter leaves buffers untouched.
    void deactivate() { factor_ = 0; }
    bool isActive() const { return factor_ != 0; }

    /// The processors' summed latency, in frames at the processing rate. For one beyond what the delay lines
    /// hold, the high band comes out early by a whole number of their lengths.
    void setChainLatency(int frames) { chainLatency_ = frames; }

    /// Leaves the block at the processing rate at the start of each channel.
    void convertDown(juce::AudioBuffer<float>& buffer);

    /// Brings it back to the host rate: 47 host frames late for a factor of 2, and 119 for a factor of 4.
    void convertUp(juce::AudioBuffer<float>& buffer);

    /// Clears the filters. The high band that is on its way round stays.
    void reset();

private:
    const RateFilterDesign firstDesign_ = RateFilterDesign::firstStep();
    const RateFilterDesign finalDesign_ = RateFilterDesign::finalStep();
    std::vector<RateConverterStage> firstSteps_; ///< One a channel, only for a factor of 4.
    std::vector<RateConverterStage> finalSteps_; ///< One a channel.
    int factor_ = 0;
    int chainLatency_ = 0;
};
