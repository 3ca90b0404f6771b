#include "modules/groups/DynamicsLightParameters.h"

namespace zdsp {

DynamicsLightParameters::DynamicsLightParameters(zdsp_dynamics* dynamics, const juce::String& name)
    : ParamGroup(name), dynamics_(dynamics) {
    zdsp_dynamics_get_parameters(dynamics_, &record_);
}

void DynamicsLightParameters::declareParams() {
    addFloatParam(kAttack, "alpha_attack_ms", record_.alpha_attack_ms, 0.0f, 3000.0f);
    addFloatParam(kRelease, "alpha_release_ms", record_.alpha_release_ms, 0.0f, 5000.0f);
    addFloatParam(kHold, "hold_time_ms", record_.hold_time_ms, 0.0f, 100.0f);
    addFloatParam(kThreshold, "threshold_db", record_.threshold_db, -70.0f, 0.0f);
    addFloatParam(kMaxReduction, "max_reduction_db", record_.max_reduction_db, 0.0f, 50.0f);
    addFloatParam(kMakeup, "makeup_db", record_.makeup_db, -10.0f, 20.0f);
    addFloatParam(kRatio, "ratio", record_.ratio, 1.0f, 100.0f);
    // The lookahead lines hold just under 10 ms at 48 kHz.
    addFloatParam(kLookahead, "lookahead_time_ms", record_.lookahead_time_ms, 0.0f, 9.9f);
    addIntParam(kSubsampling, "sidechain_subsampling_factor", record_.sidechain_subsampling_factor, 1, 64);
    addFloatParam(kRmsSmoothing, "rms_smoothing_time_ms", record_.rms_smoothing_time_ms, 0.0f, 3000.0f);
    addIntParam(kRmsMode, "rms_mode", record_.rms_mode, 0, 1);
    addFloatParam(kInputGain, "input_gain_db", record_.input_gain_db, -18.0f, 18.0f);
    addFloatParam(kKneeWidth, "knee_width_dB", record_.knee_width_dB, 0.0001f, 20.0f);
    addIntParam(kMode, "mode", record_.mode, 0, 3);
    addBoolParam(kMute, "mute", mute_, {.stored = Stored::nowhere});
    addBoolParam(kBypass, "bypass", bypass_, {.stored = Stored::nowhere});
}

void DynamicsLightParameters::paramChanged(int, ChangeSource) {
    sendChangeMessage();
    updateProcessor();
}

void DynamicsLightParameters::updateProcessor() {
    zdsp_dynamics_set_parameters(dynamics_, &record_);
    setAllParamsChangedFlag(true, true);
}

void DynamicsLightParameters::updateFromProcessor() {
    zdsp_dynamics_get_parameters(dynamics_, &record_);
    setAllParamsChangedFlag(true, true);
    sendChangeMessage();
}

void DynamicsLightParameters::addGainListener(DynamicsGainListener* listener) {
    if (gainListener_ != nullptr)
        return;
    gainListener_ = listener;
    zdsp_dynamics_set_probe_callback(dynamics_, gainProbeCallback, this);
}

void DynamicsLightParameters::removeGainListener(const DynamicsGainListener* listener) {
    if (listener == nullptr || listener != gainListener_)
        return;
    gainListener_ = nullptr;
    zdsp_dynamics_set_probe_callback(dynamics_, nullptr, nullptr);
}

void DynamicsLightParameters::gainProbeCallback(float** channels, std::int32_t numChannels,
                                                std::int32_t numSamples, const float* gains,
                                                std::int32_t numGains, std::int32_t before, void* context) {
    if (DynamicsGainListener* listener = static_cast<DynamicsLightParameters*>(context)->gainListener_)
        listener->processGainBlock(channels, numChannels, numSamples, gains, numGains, before);
}

} // namespace zdsp
