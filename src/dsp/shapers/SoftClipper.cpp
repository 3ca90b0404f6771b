/*
 * Folds the whole chain into one table, which `process` merely looks up. The constructor fills it
 * from the default settings, so it is valid before any parameter arrives. Bypass is tested in
 * `process` and is not part of the table.
 */
#include "dsp/shapers/SoftClipper.h"

#include "dsp/shapers/ClipCurves.h"
#include "zdsp/core/levels.h"

SoftClipper::SoftClipper() : ParamGroup("sc") {
    buildCurve();
}

void SoftClipper::declareParams() {
    addBoolParam(kBypass, "bypass", bypass_);
    addIntParam(kClipType, "cliptype", clipType_, kNoClip, kHardClip);
    addFloatParam(kGainDb, "gaindB", gainDb_, -12.0f, 12.0f);
    addFloatParam(kSoftLimitDb, "softlimitdB", softLimitDb_, -42.0f, 0.0f);
    addFloatParam(kHardLimitDb, "hardlimitdB", hardLimitDb_, -24.0f, 0.0f);
    addFloatParam(kOutGainDb, "outGaindB", outGainDb_, -12.0f, 12.0f);
}

// The input gain sits inside the curve, so the limits apply to the amplified signal: with +6 dB of
// gain and a soft limit of -6 dB, bending starts at an input of about 0.25.
void SoftClipper::buildCurve() {
    const double gain = zdsp_db_to_gain(gainDb_);
    const double soft = zdsp_db_to_gain(softLimitDb_);
    const double hard = zdsp_db_to_gain(hardLimitDb_);
    const double outGain = zdsp_db_to_gain(outGainDb_);
    if (clipType_ == kSoftClip)
        curve_.fill([=](double x) { return outGain * zelvo::softClip(gain * x, soft, hard); });
    else if (clipType_ == kHardClip)
        curve_.fill([=](double x) { return outGain * zelvo::hardClip(gain * x, hard); });
    else
        curve_.fill([](double x) { return x; });
}

int SoftClipper::process(float* const* channels, int numSamples, int numChannels) const {
    if (!bypass_)
        for (int c = 0; c < numChannels; ++c)
            curve_.apply(channels[c], numSamples);
    return 0;
}
