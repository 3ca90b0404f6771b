#include "modules/groups/DynamicsTransferCurve.h"

namespace {

/// Without time constants the rate has no effect, but the processor needs one.
constexpr int kSampleRate = 48000;

} // namespace

DynamicsTransferCurve::DynamicsTransferCurve() : memory_(zdsp_dynamics_get_memory_size()) {
    std::int8_t* running = memory_.data();
    zdsp_dynamics_init(&dynamics_, &running);
}

std::vector<float> DynamicsTransferCurve::computeCurve(std::span<const float> inputLevelsDb,
                                                       const zdsp::DynamicsLightParameters& group) {
    zdsp_dynamics_light_parameters settings = group.getParameters();
    settings.alpha_release_ms = settings.alpha_attack_ms = settings.hold_time_ms = 0.0f;
    zdsp_dynamics_set_parameters(dynamics_, &settings);
    zdsp_dynamics_set_sample_rate(dynamics_, kSampleRate);

    std::vector<float> outputLevelsDb;
    outputLevelsDb.reserve(inputLevelsDb.size());
    for (const float levelDb : inputLevelsDb)
        outputLevelsDb.push_back(levelDb + zdsp_dynamics_compute_gain(dynamics_, levelDb));
    return outputLevelsDb;
}
