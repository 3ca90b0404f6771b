/// The two linear-phase low-pass filters of the rate converter, in the forms that its steps apply.
#pragma once

#include <vector>

/// All taps are ordered by the age of the sample that they weigh, the newest first.
struct RateFilterDesign {
    int entryCount;               ///< The number of taps, rounded up to an even number.
    std::vector<float> highPass;  ///< The low-pass's complement up to its centre tap; the rest mirrors it.
    std::vector<float> evenPhase; ///< The low-pass as an interpolator by 2, for even output samples
    std::vector<float> oddPhase;  ///< and for odd ones.

    /// 29 taps, flat to 0.11 of the input rate and 79 dB down from 0.25: from four times to twice the
    /// processing rate.
    static RateFilterDesign firstStep();

    /// 51 taps, flat to 0.18 of the input rate and 65 dB down from 0.25: from twice the processing rate.
    static RateFilterDesign finalStep();
};
