/*
 * Binds the fields of a wyndolar state record to named parameters with their ranges, and hangs the
 * gains and the filter lists below it as groups. A change inside a group climbs to State, which
 * marks the gains present if they were touched, and then goes on to State's own parent with its
 * source unchanged.
 */
#include "modules/wyndolar/WyndolarParameters.h"

namespace zdsp::wyndolar {

void Gain::declareParams() {
    // Linear factors: 10^(12/20) is 3.981072. A logarithmic scale has no zero, so the lowest gain
    // is small but not silence.
    constexpr float kLowest = 0.0001f;    // -80 dB
    constexpr float kHighest = 3.981072f; // +12 dB
    addLogFloatParam(kLfeLeft, "LfeLeft", record_.LfeLeft, kLowest, kHighest);
    addLogFloatParam(kLfeRight, "LfeRight", record_.LfeRight, kLowest, kHighest);
    addLogFloatParam(kCenterLeft, "CenterLeft", record_.CenterLeft, kLowest, kHighest);
    addLogFloatParam(kCenterRight, "CenterRight", record_.CenterRight, kLowest, kHighest);
    addLogFloatParam(kSide, "Side", record_.Side, kLowest, kHighest);
    addLogFloatParam(kAmbience, "Ambience", record_.Ambience, kLowest, kHighest);
}

void State::declareParams() {
    // The module's unused filters have order 0. As a default, that would be saved but could not be loaded.
    for (auto* list : {&record_.front_filters, &record_.center_left_filters, &record_.center_right_filters})
        for (zdsp_wyndolar_filter_entry& entry : *list)
            entry.filter.order = std::max(entry.filter.order, 2);

    addBoolParam(kMimoEnabled, "MimoEnabled", record_.MimoEnabled);
    addFloatParam(kBassCutoff, "BassCutoffFreq", record_.BassCutoffFreq, 0.0f, 1000.0f);
    addIntParam(kNumBassChannels, "NumCutoffFreq", record_.NumCutoffFreq, 0, 2);
    addFloatParam(kBalance, "Balance", record_.Balance, -1.0f, 1.0f);
    addGroup(kGain, gain_);
    addGroup(kPeqSide, side_);
    addGroup(kPeqCenterLeft, centerLeft_);
    addGroup(kPeqCenterRight, centerRight_);
}

void State::subGroupParamChanged(int subGroupIndex, int, ChangeSource source) {
    // nanopb leaves out an optional submessage whose has_ flag is false, so without this an edited
    // gain would not be encoded.
    if (subGroupIndex == kGain)
        record_.has_gains = true;
    forwardToParent(source);
}

} // namespace zdsp::wyndolar
