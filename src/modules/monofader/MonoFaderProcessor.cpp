#include "modules/monofader/MonoFaderProcessor.h"

#include "zdsp/modules/monofader/monofader.h"

monofader_dspProcessor::monofader_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : StateProcessor(assets,
                     {.typeName = "monofader_dsp",
                      .factory = {[](auto...) { return zdsp_monofader_get_memory_size(); },
                                  zdsp_monofader_init_static, zdsp::k_builtin_static_parameters},
                      .enableBlob = zdsp::monofader::k_enable_blob,
                      .stateBlob = zdsp::monofader::k_state_blob},
                     {.read = "failed to retrieve monofader zdsp state",
                      .decode = "failed to decode monofader state parameter",
                      .encode = "failed to encode monofader state parameter",
                      .push = "failed to push state to monofader"}) {
    if (buildIndex)
        buildParameterIndex();
}

void monofader_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", enabled_);
    auto& fader = addFloatParam(kFader, "Mono-Stereo-Fader", state_.balance, -1.0f, 1.0f);
    moduleParameters_.addParam(zdsp::monofader::k_param_balance, &fader);
}
