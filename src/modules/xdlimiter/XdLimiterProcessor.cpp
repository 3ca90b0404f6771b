/*
 * Sets up the limiter's processor: it hands the base class the module's factory functions, blob
 * ids and error texts, and declares the two switches and the state group. Processing is forced
 * from construction on.
 */
#include "modules/xdlimiter/XdLimiterProcessor.h"

#include "zdsp/modules/xdlimiter/xdlimiter.h"

using xdlimiter::parameters::State;

xdlimiter_dspProcessor::xdlimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : StateProcessor(assets,
                     {.typeName = "xdlimiter_dsp",
                      .factory = {zdsp_xdlimiter_get_memory_size, zdsp_xdlimiter_init},
                      .enableBlob = zdsp::xdlimiter::k_enable_blob,
                      .stateBlob = zdsp::xdlimiter::k_state_blob,
                      .forcedMode = true},
                     {.read = "failed to retrieve xdlimiter zdsp state",
                      .decode = "failed to decode xdlimiter state parameter",
                      .encode = "failed to encode xdlimiter state parameter",
                      .push = "failed to push state toxdlimiter"}) {
    // Forced mode is switched on before the index is built, so the parameters are declared with
    // the processor already in that state.
    setForcedActive(true);
    if (buildIndex)
        buildParameterIndex();
}

void xdlimiter_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", enabled_);
    addBoolParam(kAlwaysEnabled, "alwaysEnabled", forced_);
    addGroup(0, stateGroup_);
    // Ties the module's own id for stereo link to the parameter inside the state group, which is
    // therefore added first.
    exposeParams({{zdsp::xdlimiter::k_param_stereo_link, stateGroup_.checkedParam(State::kStereoLink)}});
}
