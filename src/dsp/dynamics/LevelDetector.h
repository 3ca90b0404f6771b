/// The level of the loudest channel in each tick, in dB: its peak, or its smoothed mean square.
#pragma once

#include "dsp/dynamics/DynamicsSettings.h"
#include "dsp/dynamics/SideChain.h"

#include <span>

namespace zelvo {

class LevelDetector {
public:
    void configure(const DynamicsSettings& settings, const SideChain& sideChain);
    void reset(float meanSquare = 0.0f) { meanSquare_ = meanSquare; }

    /// `levelsDb` may be one of the channels.
    void analyse(std::span<const float* const> channels, float* levelsDb);

private:
    SideChain sideChain_;
    bool rmsMode_ = false;
    float averaging_ = 1.0f;
    float meanSquare_ = 0.0f;
};

} // namespace zelvo
