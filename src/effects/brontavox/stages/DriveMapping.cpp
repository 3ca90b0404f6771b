/*
 * Declares the four settings of a curve from volume to drive, and evaluates it.
 */
#include "effects/brontavox/stages/DriveMapping.h"

void DriveMapping::declareParams(PluginParameters::ParamGroup& group, int firstIndex) {
    constexpr float kLowestLevelDb = -100000000.0f;
    group.addFloatParam(firstIndex, "maxDriveLeveldB", maxDriveLevelDb, kLowestLevelDb, 0.0f);
    group.addFloatParam(firstIndex + 1, "minDriveLeveldB", minDriveLevelDb, kLowestLevelDb, 0.0f);
    group.addFloatParam(firstIndex + 2, "minDrive", minDrive, 0.0f, 1.0f);
    group.addFloatParam(firstIndex + 3, "maxDrive", maxDrive, 0.0f, 1.0f);
}

// Linear between the two levels: with 0.2 at -60 dB and 1 at -20 dB, -40 dB gives 0.6. The two
// checks leave only levels strictly between them, so the divisor is above 0.
float DriveMapping::driveAt(float volumeLevelDb) const {
    if (volumeLevelDb >= maxDriveLevelDb)
        return maxDrive;
    if (volumeLevelDb <= minDriveLevelDb)
        return minDrive;
    return minDrive +
           (volumeLevelDb - minDriveLevelDb) * (maxDrive - minDrive) / (maxDriveLevelDb - minDriveLevelDb);
}
