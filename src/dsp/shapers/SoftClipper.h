/// A memoryless clipper: input gain, a soft or hard limit and output gain, all folded into one table.
/// The table is rebuilt on every change of a parameter.
#pragma once

#include "dsp/shapers/TransferTable.h"
#include "framework/ParamGroup.h"

class SoftClipper : public PluginParameters::ParamGroup {
public:
    enum ParamIndex { kBypass, kClipType, kGainDb, kSoftLimitDb, kHardLimitDb, kOutGainDb };
    /// `kNoClip` leaves out the gains as well.
    enum ClipType { kNoClip, kSoftClip, kHardClip };

    SoftClipper();

    /// In place; returns 0.
    int process(float* const* channels, int numSamples, int numChannels) const;

    void declareParams() override;
    void paramChanged(int /*index*/, ChangeSource /*source*/) override { buildCurve(); }
    void endParamsUpdate() override { buildCurve(); }

private:
    void buildCurve();

    bool bypass_ = true;
    int clipType_ = kSoftClip;
    float gainDb_ = 0.0f;
    float softLimitDb_ = -3.0f;
    float hardLimitDb_ = 0.0f;
    float outGainDb_ = 0.0f;
    zelvo::TransferTable curve_{1024};
};
