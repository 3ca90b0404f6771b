/// The nine parameters of a parametric filter, shared by a single section and by a cascade of them.
#pragma once

#include "framework/ParamGroup.h"

enum class FilterType {
    LowPass,
    HighPass,
    Peaking,
    LowShelf,
    HighShelf,
    /// The coefficients stay as they were set, or last designed.
    AsSet,
    ButterworthLowPass,
    ButterworthHighPass,
    BesselLowPass,
    BandPass,
    AllPass,
    /// The same design; an FIR made from the filters runs it backwards in time.
    ReversedAllPass,
    AlsoAsSet
};

struct FilterControls {
    FilterType type = FilterType::Peaking;
    float fcHz = 500.0f;
    float gainDb = 0.0f;
    /// For the shelves, the slope.
    float q = 1.0f;
    bool enabled = false;
    int order = 2;
    int numSections = 1;
    /// Scales the gain by the drive or, inverted, by one minus the drive.
    bool driveEnable = false;
    bool driveInvert = true;

    bool operator==(const FilterControls&) const = default;
};

class FilterControlsInterface : public PluginParameters::ParamGroup {
public:
    enum ParamIndex { kType, kFcHz, kGainDb, kQ, kEnabled, kOrder, kNbrOfSos, kDriveEnable, kDriveInvert };

    FilterType getType() const { return controls_.type; }
    bool isEnabled() const { return controls_.enabled; }

    void declareParams() override;

protected:
    FilterControlsInterface() : ParamGroup("Filter") {}

    FilterControls controls_;
};
