/// Convolves each of a fixed number of channels with a long response, one block late. The owner keeps calls
/// apart. To load without holding up audio, load a second convolver aside and then call `swapFilters`.
#pragma once

#include "dsp/convolution/ConvolutionCore.h"

#include <optional>

class PartitionedConvolver {
public:
    /// Inactive until the first load.
    explicit PartitionedConvolver(int numChannels);

    /// Loads one response for all channels; `extraDelay` is its own delay, which counts towards the latency.
    /// With the length and block size of the last load it takes over at the next block boundary, without a
    /// gap or a crossfade; otherwise the convolver restarts from silence.
    /// Returns 0, or 1 and changes nothing for a null response or a length or block size below 1.
    int setFilter(const float* response, int length, int extraDelay, int blockSize);

    /// The same with a response for each channel. Returns 1 too when `count` is short of the channels.
    int setFilters(const float* const* responses, int count, int length, int extraDelay, int blockSize);

    /// Takes over the filters of an active convolver as if they were loaded here, without allocating.
    /// `prepared` is left inactive, holding what is to be freed.
    void swapFilters(PartitionedConvolver& prepared) noexcept;

    /// Lets audio pass untouched until the next load.
    void deactivate() { active_ = false; }

    /// Filters all channels in place.
    void process(float* const* channels, int numSamples);

    /// Runs channels[inputChannel] through every response; that of channel c writes
    /// channels[inputChannel + c * stride]. Writes nothing while inactive.
    void processSplit(float* const* channels, int numSamples, int inputChannel, int stride);

    /// Forgets all audio and keeps the filters.
    void reset();

    bool isActive() const { return active_; }
    int getNumChannels() const { return numChannels_; }
    int getBlockSize() const { return core_ ? core_->layout().blockSize : 0; }
    int getExtraDelay() const { return extraDelay_; }
    /// The block size plus the extra delay, in samples; 0 while inactive.
    int getLatency() const { return active_ ? getBlockSize() + extraDelay_ : 0; }

private:
    int numChannels_;
    int filterLength_ = 0;
    int extraDelay_ = 0;
    bool active_ = false;
    std::optional<ConvolutionCore> core_;
};
