/// One halving of one channel's rate, and the way back. The band that the lower rate cannot hold waits in a
/// delay line and rejoins the signal unprocessed. Only the constructor allocates.
#pragma once

#include "engine/RateFilterDesign.h"

#include <cstdint>
#include <vector>

class RateConverterStage {
public:
    /// The design must outlive the stage. Counts are even, in samples at the higher rate, up to `maxCount`.
    RateConverterStage(const RateFilterDesign& design, int maxCount);

    /// Replaces `count` samples by half as many of their low band, which will come back `lowBandDelay`
    /// samples of the lower rate late.
    void decimateStep(float* samples, int count, int lowBandDelay);

    /// Replaces `count / 2` low-band samples by `count` samples of both bands.
    void interpolateStep(float* samples, int count);

    /// Clears the filters. The high band that is waiting stays.
    void reset();

private:
    /// A filter's input: a block, with the end of the previous one in front of it.
    class History {
    public:
        History(int length, int maxCount);
        /// Returns the copy of `block[0]`; negative indexes reach the older samples.
        const float* append(const float* block, int count);
        void clear();

    private:
        std::vector<float> samples_;
        int length_;
        int lastCount_ = 0;
    };

    void delayHighBand(const float* highBand, int count, std::uint32_t distance);

    const RateFilterDesign& design_;
    History input_;
    History lowBand_;
    std::vector<float> delayLine_;
    std::uint32_t writeCounter_ = 0;
    std::vector<float> highBand_;
    std::vector<float> delayedHighBand_;
};
