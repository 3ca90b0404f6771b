#include "modules/virtualbass3/VirtualBass3Processor.h"

#include "zdsp/modules/virtualbass3/virtualbass3.h"

#include <zdsp_virtualbass3.pb.h>

#include <algorithm>

using zdsp::virtualbass3::State;

namespace {

constexpr float kMinInputHighPassHz = 10.0f;
constexpr float kMaxInputHighPassHz = 42.87f;

} // namespace

void State::declareParams() {
    constexpr PluginParameters::ParamOptions hidden{.hostVisible = false};
    addBoolParam(kSoloBass, "SoloBassIndex", record_.solo_bass, hidden);
    addBoolParam(kNoBass, "NoBassIndex", record_.no_bass, hidden);
    addFloatParam(kWidth, "WidthIndex", record_.width, 100.0f, 200.0f);
    addFloatParam(kSlope, "SlopeIndex", record_.slope, 0.0f, 30.0f);
    addFloatParam(kHarmonicRegion, "HarmonicRegionIndex", record_.harmonic_region, 10.0f, 300.0f);
    addFloatParam(kHighestFundamental, "HighestFundamentalIndex", record_.highest_fundamental, 10.0f, 300.0f);
    addIntParam(kNumberOfBands, "NumberOfBandsIndex", record_.number_of_bands, 1, 3);
    addFloatParam(kHarmonicsGain, "HarmonicsGainIndex", record_.harmonics_gain, -20.0f, 40.0f);
    addFloatParam(kOutputLowPass, "OutputLpFreqIndex", record_.output_lp_freq, 100.0f, 1000.0f);
    addFloatParam(kInputHighPass, "InputHpFreqIndex", record_.input_hp_freq, kMinInputHighPassHz,
                  kMaxInputHighPassHz);
    addBoolParam(kInputEqActive, "InputEqActiveIndex", record_.input_eq_active, hidden);
    addFloatParam(kInputEqFrequency, "InputEqFreqIndex", record_.input_eq_freq, 20.0f, 200.0f);
    addFloatParam(kInputEqGain, "InputEqGainIndex", record_.input_eq_gain, -40.0f, 20.0f);
    addFloatParam(kInputEqQ, "InputEqQIndex", record_.input_eq_q, 0.01f, 10.0f);
    addFloatParam(kOutputHighPass, "OutputHpFreqIndex", record_.output_hp_freq, 20.0f, 300.0f);
}

void State::paramChanged(int paramIndex, ChangeSource) {
    if (paramIndex != kWidth && paramIndex != kHarmonicRegion)
        return;
    // The lowest fundamental whose seventh or eighth harmonic, depending on the width, reaches the region.
    const float lowestHz = record_.harmonic_region / (9.0f - 0.01f * record_.width);
    const float normalised = (lowestHz - kMinInputHighPassHz) / (kMaxInputHighPassHz - kMinInputHighPassHz);
    checkedParam(kInputHighPass)->setValueFromUi(std::clamp(normalised, 0.0f, 1.0f));
}

virtualbass3_dspProcessor::virtualbass3_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : PresetableProcessor(assets,
                          {.typeName = "virtualbass3_dsp",
                           .factory = {zdsp_virtualbass3_get_memory_size, zdsp_virtualbass3_init},
                           .enableBlob = zdsp::virtualbass3::k_enable_blob,
                           .stateBlob = zdsp::virtualbass3::k_state_blob},
                          {.read = "failed to retrieve virtualbass3 zdsp state",
                           .decode = "failed to decode virtualbass3 state parameter",
                           .push = "failed to push state to virtualbass3"},
                          zdsp::virtualbass3::state::default_instance()) {
    if (buildIndex)
        buildParameterIndex();
}

void virtualbass3_dspProcessor::declareParams() {
    addGroup(0, stateGroup_);
    addBoolParam(kEnabled, "enabled", enabled_);
    exposeParams({
        {zdsp::virtualbass3::k_param_input_eq_gain, stateGroup_.checkedParam(State::kInputEqGain)},
        {zdsp::virtualbass3::k_param_harmonics_gain, stateGroup_.checkedParam(State::kHarmonicsGain)},
    });
}
