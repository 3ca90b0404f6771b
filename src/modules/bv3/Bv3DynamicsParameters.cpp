#include "modules/bv3/Bv3DynamicsParameters.h"

#include "modules/groups/EntryIndexes.h"

#include <stdexcept>

namespace zdsp::bv3 {

void Compressor::declareParams() {
    addFloatParam(kThreshold, "ThresholdDb", record_.threshold_db, -100.0f, 10.0f);
    addFloatParam(kKneeWidth, "KneeWidthDb", record_.knee_width_db, 0.5f, 12.0f);
    addFloatParam(kMaxAttenuation, "MaxAttenuationDb", record_.max_attenuation_db, 0.0f, 100.0f);
    addFloatParam(kMakeup, "MakeupDb", record_.makeup_db, -6.0f, 18.0f);
    addFloatParam(kHoldTime, "HoldTimeMs", record_.hold_time_ms, 0.0f, 500.0f);
    addFloatParam(kAttack, "AttackMs", record_.attack1_ms, 0.0f, 300.0f);
    addFloatParam(kGainSmooth, "GainSmoothMs", record_.gain_smooth_ms, 0.0f, 50.0f);
    addFloatParam(kRatio, "Ratio", record_.ratio, 1.0f, 1000.0f);
    addBoolParam(kFasterRelease, "FasterRelease", record_.faster_release);
    addBoolParam(kEnabled, "Enabled", record_.enabled);
}

void Expander::declareParams() {
    addFloatParam(kThreshold, "ThresholdDb", record_.threshold_db, -100.0f, 10.0f);
    addFloatParam(kKneeWidth, "KneeWidthDb", record_.knee_width_db, 0.5f, 12.0f);
    addFloatParam(kMaxAttenuation, "MaxAttenuationDb", record_.max_attenuation_db, 0.0f, 100.0f);
    addFloatParam(kRatio, "Ratio", record_.ratio, 1.0f, 100.0f);
    addFloatParam(kRelease, "ReleaseMs", record_.release_ms, 0.0f, 1000.0f);
    addFloatParam(kAttack, "AttackMs", record_.attack_ms, 0.0f, 1000.0f);
    addBoolParam(kEnabled, "Enabled", record_.enabled);
}

void Compander::declareParams() {
    addMessageGroup(kCompressor, compressor, record_.has_compressor);
    addMessageGroup(kExpander, expander, record_.has_expander);
}

void Band::declareParams() {
    addMessageGroup(0, compander, record_.has_compander);
    addFloatParam(kDiffmax, "DiffmaxDb", record_.diffmax_db, 1.0f, 12.0f);
}

BandArray::BandArray(const juce::String& name, Records& records, pb_size_t& count) : ForwardingGroup(name) {
    if (!completeIndexes(records, count, &zdsp_bvfd_band_parameters::band_index))
        throw std::logic_error(kIndexInUse);
    for (zdsp_bvfd_band_parameters& record : records)
        bands_.emplace_back("Band", record);
}

void BandArray::declareParams() {
    for (Band& band : bands_)
        addGroup(getNumGroups(), band);
}

void BVFD::declareParams() {
    addFloatParamArray(kBandLimits, "BandLimits", record_.band_limits, 0.0f, 18000.0f,
                       {.count = &numBandLimits_, .skipInactive = true});
    addMessageGroup(kPreCompander, preCompander, record_.has_pre_compander);
    addGroup(kBands, bands);
    addMessageGroup(kPostCompander, postCompander, record_.has_post_compander);
    addFloatParam(kDryWet, "DryWetFactor", record_.dry_wet_factor, 0.0f, 1.0f);
    addBoolParam(kCompressorsEnabled, "CompressorsEnabled", record_.compressors_enabled);
    addBoolParam(kExpandersEnabled, "ExpandersEnabled", record_.expanders_enabled);
}

} // namespace zdsp::bv3
