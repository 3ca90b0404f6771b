#include "modules/bvlimiter/BvLimiterProcessor.h"

#include "zdsp/modules/bvlimiter/bvlimiter.h"

bvlimiter_dspProcessor::bvlimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : Processor(assets, {.typeName = "bvlimiter_dsp",
                         .factory = {zdsp_bvlimiter_get_memory_size, zdsp_bvlimiter_init},
                         .enableBlob = zdsp::bvlimiter::k_enable_blob,
                         .stateBlob = zdsp::bvlimiter::k_state_blob}),
      limiter_(zdsp_bvlimiter_dynamics_parameters(getModule()), "limiter") {
    if (buildIndex)
        buildParameterIndex();
}

void bvlimiter_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "isEnabled", enabled_);
    addGroup(0, limiter_);
}

void bvlimiter_dspProcessor::refreshDynamicsGroups() {
    for (int index = 0; index < getNumGroups(); ++index)
        if (auto* group = dynamic_cast<zdsp::DynamicsLightParameters*>(getGroup(index)))
            group->updateFromProcessor();
}
