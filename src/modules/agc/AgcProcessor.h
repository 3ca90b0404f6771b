/// "agc_dsp": automatic gain control, which keeps the level near a target.
#pragma once

#include "modules/base/PresetableProcessor.h"
#include "modules/base/RecordGroup.h"

#include <zdsp_agc.nanopb.h>

namespace agc::parameters {

class AgcCoreParameter final : public zdsp::RecordGroup<zdsp_core_agc_state> {
public:
    enum { kTargetLevel, kMaxChangeRate, kMaxReduction, kRelease, kAttack, kMaxBoost, kFreezeLevel, kHold };

    using RecordGroup::RecordGroup;
    void declareParams() override;
};

class State final : public zdsp::RecordGroup<zdsp_agc_state> {
public:
    enum { kChannelLink };

    using RecordGroup::RecordGroup;
    void declareParams() override;

    const AgcCoreParameter& core() const { return core_; }

private:
    AgcCoreParameter core_{"CoreAGCparameters", record_.core_state};
};

} // namespace agc::parameters

class agc_dspProcessor final : public zdsp::PresetableProcessor<zdsp_agc_state> {
public:
    agc_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    /// The switch in the bytes holds until the next push or change of the active state.
    bool applyState(const std::string& bytes) override;

private:
    void pushState() override;

    agc::parameters::State stateGroup_{"state", state_};
    bool applyingState_ = false;
};
