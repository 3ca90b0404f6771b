#include "modules/peaklimiter/PeakLimiterProcessor.h"

#include "zdsp/modules/peaklimiter/peaklimiter.h"

using signallimiter::parameters::PeakLimiterParams;
using signallimiter::parameters::PeakLimiterState;

void PeakLimiterParams::declareParams() {
    constexpr PluginParameters::ParamOptions hidden{.hostVisible = false};
    addFloatParam(kSlowRelease, "SlowEnvelopeReleaseMs", record_.slow_release_ms, 0.0f, 2000.0f, hidden);
    addFloatParam(kSlowSmoother, "SlowEnvelopeSmootherMs", record_.slow_smoother_ms, 0.0f, 50.0f, hidden);
    addFloatParam(kSlowBreakpoint, "SlowEnvelopeBreakpoint", record_.slow_breakpoint_db, -20.0f, 20.0f,
                  hidden);
    addFloatParam(kAttack, "AttackMs", record_.attack_ms, 0.0f, 20.0f, hidden);
    // Milliseconds, whatever the name says.
    addFloatParam(kRelease, "ReleaseMsIndex", record_.release_ms, 0.0f, 100.0f, hidden);
    addFloatParam(kHold, "HoldTimeMs", record_.hold_ms, 0.0f, 100.0f, hidden);
    addFloatParam(kInputGain, "InputGaindB", record_.input_gain_db, -12.0f, 12.0f);
    // Stored tunings hold this, but the module ignores it.
    addFloatParam(kThreshold, "ThresholddB", record_.threshold_db, -20.0f, 20.0f);
}

void PeakLimiterState::declareParams() {
    addBoolParam(kStereoLink, "StereoLink", record_.link);
    addGroup(0, settings_);
}

peaklimiter_dspProcessor::peaklimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : StateProcessor(assets,
                     {.typeName = "peaklimiter_dsp",
                      .factory = {zdsp_peaklimiter_get_memory_size, zdsp_peaklimiter_init},
                      .enableBlob = zdsp::peaklimiter::k_enable_blob,
                      .stateBlob = zdsp::peaklimiter::k_state_blob},
                     {.read = "failed to retrieve peak limiter zdsp state",
                      .decode = "failed to decode peak limiter state parameter",
                      .encode = "failed to encode peak limiter state parameter",
                      .push = "failed to push state to peak limiter"}) {
    if (buildIndex)
        buildParameterIndex();
}

void peaklimiter_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", enabled_);
    addGroup(0, stateGroup_);

    using namespace zdsp::peaklimiter;
    const PeakLimiterParams& settings = stateGroup_.settings();
    exposeParams({
        {k_param_link, stateGroup_.checkedParam(PeakLimiterState::kStereoLink)},
        {k_param_slow_release, settings.checkedParam(PeakLimiterParams::kSlowRelease)},
        {k_param_slow_smoother, settings.checkedParam(PeakLimiterParams::kSlowSmoother)},
        {k_param_slow_breakpoint, settings.checkedParam(PeakLimiterParams::kSlowBreakpoint)},
        {k_param_attack, settings.checkedParam(PeakLimiterParams::kAttack)},
        {k_param_release, settings.checkedParam(PeakLimiterParams::kRelease)},
        {k_param_hold, settings.checkedParam(PeakLimiterParams::kHold)},
        {k_param_input_gain, settings.checkedParam(PeakLimiterParams::kInputGain)},
    });
}
