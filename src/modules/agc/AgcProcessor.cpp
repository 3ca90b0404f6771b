/*
 * Ties the gain control's parameters to the fields of one state record and assigns them the
 * module's parameter ids. The State group is built over state_, and its core group over the nested
 * core_state. Pushing the state first brings its enabled field up to date, except while a received
 * state is being applied.
 */
#include "modules/agc/AgcProcessor.h"

#include "zdsp/modules/agc/agc.h"

#include <zdsp_agc.pb.h>

using agc::parameters::AgcCoreParameter;
using agc::parameters::State;

// The enum gives each parameter its index, and agc_dspProcessor::declareParams derives the
// module's id from it. Reordering the enum would therefore send settings to the wrong ids.
void AgcCoreParameter::declareParams() {
    addFloatParam(kTargetLevel, "TargetLevel", record_.target_level_db, -70.0f, 12.0f);
    addFloatParam(kMaxChangeRate, "MaxChangeRate", record_.max_gain_change_rate_db_per_sec, 1.0f, 18.0f);
    addFloatParam(kMaxReduction, "MaxReduction", record_.max_gain_reduction_db, 0.0f, 100.0f);
    addFloatParam(kRelease, "ReleaseTime", record_.release_ms, 0.0f, 4500.0f);
    addFloatParam(kAttack, "AttackTime", record_.attack_ms, 0.0f, 300.0f);
    addFloatParam(kMaxBoost, "MaxGainBoost", record_.max_gain_boost_db, 0.0f, 100.0f);
    addFloatParam(kFreezeLevel, "FreezeLevel", record_.freeze_level_db, -80.0f, -10.0f);
    addFloatParam(kHold, "HoldTime", record_.hold_time_ms, 0.0f, 500.0f);
}

void State::declareParams() {
    addGroup(0, core_);
    addBoolParam(kChannelLink, "ChannelLink", record_.channel_link);
}

agc_dspProcessor::agc_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : PresetableProcessor(assets,
                          {.typeName = "agc_dsp",
                           .factory = {zdsp_agc_get_builtin_memory_size, zdsp_agc_init_builtin},
                           .enableBlob = zdsp::agc::k_enable_blob,
                           .stateBlob = zdsp::agc::k_state_blob},
                          {.read = "failed to retrieve agc state",
                           .decode = "failed to decode agc state parameter",
                           .push = "failed to push state to agc"},
                          zdsp::agc::state::default_instance()) {
    // By now stateGroup_ exists and virtual calls reach this class's overrides; neither is so
    // while the base constructor runs.
    if (buildIndex)
        buildParameterIndex();
}

void agc_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "isEnabled", enabled_);
    addGroup(0, stateGroup_);

    std::map<int, PluginParameters::Param*> paramsById{
        {zdsp::agc::k_param_enable, checkedParam(kEnabled)},
        {zdsp::agc::k_param_channel_link, stateGroup_.checkedParam(State::kChannelLink)}};
    // Core ids are consecutive: kTargetLevel, index 0, gets k_param_first_core_setting itself, and
    // kHold, index 7, gets that plus 7.
    for (int index = 0; index < stateGroup_.core().getNumParams(); ++index)
        paramsById[zdsp::agc::k_param_first_core_setting + index] = stateGroup_.core().checkedParam(index);
    exposeParams(paramsById);
}

bool agc_dspProcessor::applyState(const std::string& bytes) {
    // While this is set, pushState leaves the enabled field as the bytes gave it. The flag is
    // restored on return, even when the base throws.
    const juce::ScopedValueSetter applying(applyingState_, true);
    return PresetableProcessor::applyState(bytes);
}

void agc_dspProcessor::pushState() {
    // The state carries the module's switch too, and must not undo what the host has set.
    if (!applyingState_)
        state_.enabled = isActive();
    PresetableProcessor::pushState();
}
