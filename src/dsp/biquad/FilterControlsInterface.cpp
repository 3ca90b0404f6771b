/*
 * Binds the fields of `controls_` to parameters with their indices, names and ranges, so that a
 * change of a parameter lands in the field it names.
 */
#include "dsp/biquad/FilterControlsInterface.h"

void FilterControlsInterface::declareParams() {
    // The range ends at the last enumerator, so a type added after it needs this bound moved.
    addIntParam(kType, "type", controls_.type, 0, static_cast<int>(FilterType::AlsoAsSet));
    addFloatParam(kFcHz, "fcHz", controls_.fcHz, 10.0f, 20000.0f);
    addFloatParam(kGainDb, "gaindB", controls_.gainDb, -36.0f, 36.0f);
    addFloatParam(kQ, "Q", controls_.q, 0.01f, 20.0f);
    addBoolParam(kEnabled, "enabled", controls_.enabled);
    addIntParam(kOrder, "order", controls_.order, 1, 8);
    addIntParam(kNbrOfSos, "nbrOfSOS", controls_.numSections, 1, 24,
                {.hostVisible = false, .stored = Stored::nowhere});
    addBoolParam(kDriveEnable, "driveEnable", controls_.driveEnable);
    addBoolParam(kDriveInvert, "driveInvert", controls_.driveInvert);
}
