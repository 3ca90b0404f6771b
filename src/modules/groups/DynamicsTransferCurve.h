/// The static curve of a group's dynamics settings, for a display. It runs a processor of its own, so the
/// one that plays is not disturbed.
#pragma once

#include "modules/groups/DynamicsLightParameters.h"

#include <vector>

class DynamicsTransferCurve {
public:
    DynamicsTransferCurve();
    DynamicsTransferCurve(const DynamicsTransferCurve&) = delete;
    DynamicsTransferCurve& operator=(const DynamicsTransferCurve&) = delete;

    /// The settled output level for each input level, in dB.
    std::vector<float> computeCurve(std::span<const float> inputLevelsDb,
                                    const zdsp::DynamicsLightParameters& group);

private:
    std::vector<std::int8_t> memory_;
    zdsp_dynamics* dynamics_ = nullptr;
};
