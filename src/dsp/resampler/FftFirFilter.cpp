/*
 * Hands the responses to a partitioned convolver with length - 1 as block size: 129 taps give 128.
 */
#include "dsp/resampler/FftFirFilter.h"

#include <bit>

int FftFirFilter::loadResponse(const float* const* responses, int length, int filterDelay) {
    if (length < 2 || !std::has_single_bit(static_cast<unsigned>(length - 1)))
        return 1;
    return convolver_.setFilters(responses, convolver_.getNumChannels(), length, filterDelay, length - 1);
}
