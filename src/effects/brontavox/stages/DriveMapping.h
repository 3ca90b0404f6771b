/// Lets an effect's strength follow the volume: the drive runs linearly between two volume levels in dB,
/// and stays constant outside them.
#pragma once

#include "framework/ParamGroup.h"

struct DriveMapping {
    static constexpr int kNumParams = 4;

    float maxDriveLevelDb = -100.0f;
    float minDriveLevelDb = -100.0f;
    float minDrive = 1.0f;
    float maxDrive = 1.0f;

    /// Adds the four fields to `group`, from `firstIndex` on.
    void declareParams(PluginParameters::ParamGroup& group, int firstIndex);
    float driveAt(float volumeLevelDb) const;
};
