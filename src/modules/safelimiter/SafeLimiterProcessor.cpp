#include "modules/safelimiter/SafeLimiterProcessor.h"

#include "zdsp/modules/safelimiter/safelimiter.h"

#include <zdsp_safelimiter.pb.h>

using safelimiter::parameters::State;

void State::declareParams() {
    addFloatParam(kMaxAttenuation, "MaxAttenuationdB", record_.max_attenuation_dB, 0.0f, 50.0f);
    addFloatParam(kThreshold, "ThresholddB", record_.threshold_dB, -70.0f, 0.0f);
}

safelimiter_dspProcessor::safelimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : PresetableProcessor(assets,
                          {.typeName = "safelimiter_dsp",
                           .factory = {zdsp_safelimiter_get_memory_size, zdsp_safelimiter_init},
                           .enableBlob = zdsp::safelimiter::k_enable_blob,
                           .stateBlob = zdsp::safelimiter::k_state_blob},
                          {.read = "failed to retrieve safelimiter state",
                           .decode = "failed to decode safelimiter state parameter",
                           .push = "failed to push state to safelimiter"},
                          zdsp::safelimiter::state::default_instance()) {
    if (buildIndex)
        buildParameterIndex();
}

void safelimiter_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "isEnabled", enabled_);
    addGroup(0, stateGroup_);
    exposeParams({
        {zdsp::safelimiter::k_param_max_attenuation, stateGroup_.checkedParam(State::kMaxAttenuation)},
        {zdsp::safelimiter::k_param_threshold, stateGroup_.checkedParam(State::kThreshold)},
    });
}
