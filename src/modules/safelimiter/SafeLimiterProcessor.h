/// "safelimiter_dsp": keeps the long-term level sent to headphones below a threshold.
#pragma once

#include "modules/base/PresetableProcessor.h"
#include "modules/base/RecordGroup.h"

#include <zdsp_safelimiter.nanopb.h>

namespace safelimiter::parameters {

class State final : public zdsp::RecordGroup<zdsp_safelimiter_state> {
public:
    enum { kMaxAttenuation, kThreshold };

    using RecordGroup::RecordGroup;
    void declareParams() override;
};

} // namespace safelimiter::parameters

class safelimiter_dspProcessor final : public zdsp::PresetableProcessor<zdsp_safelimiter_state> {
public:
    safelimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;

private:
    safelimiter::parameters::State stateGroup_{"state", state_};
};
