/// From one gain a tick to one a sample: straight lines between the linear gains at the tick ends.
#pragma once

#include "dsp/dynamics/SideChain.h"

namespace zelvo {

/// Converts the gain at each tick end from dB to linear.
void ticksToLinear(const SideChain& sideChain, float* gains);

class GainInterpolator {
public:
    void reset() { previous_ = 1.0f; }
    /// Fills the samples before each tick end, starting from where the last block ended.
    void expand(const SideChain& sideChain, float* gains);

private:
    float previous_ = 1.0f;
};

} // namespace zelvo
