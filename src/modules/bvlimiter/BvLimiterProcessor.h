/// "bvlimiter_dsp": the Brontavox limiter, one dynamics processor with all its settings open. Its groups edit
/// the module's memory in place, so there is no state to push.
#pragma once

#include "modules/base/Processor.h"
#include "modules/groups/MbandDynamicsLightParameters.h"

class bvlimiter_dspProcessor final : public zdsp::Processor {
public:
    bvlimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    /// The switch reaches the module with the next load or change of the active state, not by itself.
    void paramChanged(int, ChangeSource) override {}

    /// Has the dynamics groups directly below the processor read their settings back from the module.
    void refreshDynamicsGroups();

private:
    zdsp::MbandDynamicsLightParameters limiter_;
};
