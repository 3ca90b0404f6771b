/// Takes a block down to a fraction of its rate and back, in place, for processing bass cheaply.
/// The way down does not filter, so the signal must already be limited to about 3 kHz.
#pragma once

#include "dsp/resampler/FftFirFilter.h"

#include <vector>

class FirResampler {
public:
    /// Serves 44100 and 48000 Hz. At any other rate, both directions do nothing.
    void prepare(int blockSize, int factor, int channelCount, int sampleRate);
    void reset();

    /// Moves every `factor`-th sample to the front of each channel.
    void downsample(float* const* channels) const;
    /// Makes a whole block of the first blockSize / factor samples of each channel.
    void upsample(float* const* channels);

    /// Of the round trip, in full-rate samples.
    int getLatency() const { return filters_.empty() ? 0 : filters_.front().getLatency(); }

private:
    size_t blockSize_ = 0;
    size_t factor_ = 1;
    std::vector<float> lowRateBlock_;
    /// One a channel.
    std::vector<FftFirFilter> filters_;
};
