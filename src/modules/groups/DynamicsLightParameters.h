/// The settings of one zdsp dynamics processor as a parameter group. It sends no blobs: every change writes
/// the whole record straight into the processor, which lies in a module's memory and must outlive the group.
#pragma once

#include "framework/ParamGroup.h"
#include "zdsp/core/dynamics.h"

namespace zdsp {

class DynamicsGainListener {
public:
    virtual ~DynamicsGainListener() = default;

    /// On the audio thread, with `before` 1 just before the linear gains are applied and 0 just after.
    virtual void processGainBlock(float** channels, int numChannels, int numSamples, const float* gains,
                                  int numGains, int before) = 0;
};

class DynamicsLightParameters final : public PluginParameters::ParamGroup, public juce::ChangeBroadcaster {
public:
    enum {
        kAttack,
        kRelease,
        kHold,
        kThreshold,
        kMaxReduction,
        kMakeup,
        kRatio,
        kLookahead,
        kSubsampling,
        kRmsSmoothing,
        kRmsMode,
        kInputGain,
        kKneeWidth,
        kMode,
        kMute,
        kBypass
    };

    /// What the processor holds now becomes the defaults.
    DynamicsLightParameters(zdsp_dynamics* dynamics, const juce::String& name);

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource source) override;
    void endParamsUpdate() override { updateProcessor(); }

    void updateProcessor();
    /// For when the module's state was changed behind the group.
    void updateFromProcessor();
    zdsp_dynamics_light_parameters getParameters() const { return record_; }

    /// These two take effect only through a `DynamicsGainAnalysis`.
    bool isMuted() const { return mute_; }
    bool isBypassed() const { return bypass_; }

    /// Only the first listener is taken. It displaces the module's own gain probe for good.
    void addGainListener(DynamicsGainListener* listener);
    void removeGainListener(const DynamicsGainListener* listener);

private:
    static void gainProbeCallback(float** channels, std::int32_t numChannels, std::int32_t numSamples,
                                  const float* gains, std::int32_t numGains, std::int32_t before,
                                  void* context);

    zdsp_dynamics* dynamics_;
    zdsp_dynamics_light_parameters record_{};
    DynamicsGainListener* gainListener_ = nullptr;
    bool mute_ = false;
    bool bypass_ = false;
};

} // namespace zdsp
