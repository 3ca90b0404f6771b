#include "modules/bv3/Bv3Processor.h"

#include "modules/groups/EntryIndexes.h"
#include "zdsp/modules/bv3/bv3.h"

#include <zdsp_bv3.pb.h>

#include <algorithm>
#include <utility>

using namespace zdsp::bv3;

namespace {

/// The module keeps the limits and filters that a state leaves out; the tree must show those, and go on
/// sending them.
void fillGaps(zdsp_bv3_state& state, const zdsp_bv3_state& inUse) {
    for (pb_size_t& count = state.bvfd.band_limits_count; count < inUse.bvfd.band_limits_count; ++count)
        state.bvfd.band_limits[count] = inUse.bvfd.band_limits[count];
    if (!std::exchange(state.has_pre_filter, true))
        state.pre_filter = inUse.pre_filter;
    if (!std::exchange(state.has_post_filter, true))
        state.post_filter = inUse.post_filter;
}

} // namespace

void State::declareParams() {
    addMessageGroup(kDynamics, dynamics, record_.has_bvfd);
    addMessageGroup(kPreFilter, preFilter, record_.has_pre_filter);
    addMessageGroup(kPostFilter, postFilter, record_.has_post_filter);
    addMessageGroup(kBass, bass, record_.has_vb);
}

bv3_dspProcessor::bv3_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : PresetableProcessor(assets,
                          {.typeName = "bv3_dsp",
                           .factory = {zdsp_bv3_get_memory_size, zdsp_bv3_init},
                           .enableBlob = k_enable_blob,
                           .stateBlob = k_state_blob},
                          {}, state::default_instance()) {
    if (buildIndex)
        buildParameterIndex();
}

void bv3_dspProcessor::declareParams() {
    addGroup(0, stateGroup_);
    addBoolParam(kEnabled, "enabled", enabled_);
    exposeParams([this](int id) { return paramWithId(id); });
}

PluginParameters::Param* bv3_dspProcessor::paramWithId(int id) {
    using Filter = zdsp::IirFilterParameters;
    switch (id) {
    case k_param_dry_wet:
        return stateGroup_.dynamics.checkedParam(BVFD::kDryWet);
    case k_param_expanders_enable:
        return stateGroup_.dynamics.checkedParam(BVFD::kExpandersEnabled);
    case k_param_compressors_enable:
        return stateGroup_.dynamics.checkedParam(BVFD::kCompressorsEnabled);
    case k_param_pre_filter_enable:
        return stateGroup_.preFilter.checkedParam(Filter::kEnabled);
    case k_param_pre_filter_frequency:
        return stateGroup_.preFilter.checkedParam(Filter::kFrequency);
    case k_param_post_filter_enable:
        return stateGroup_.postFilter.checkedParam(Filter::kEnabled);
    case k_param_post_filter_frequency:
        return stateGroup_.postFilter.checkedParam(Filter::kFrequency);
    case k_param_bass_gain:
        return stateGroup_.bass.checkedParam(VB::kBassGain);
    default:
        return is_compressor_param(id)
                   ? compressorParam(zdsp_bv3_param_band_index(id), zdsp_bv3_param_field(id))
                   : nullptr;
    }
}

PluginParameters::Param* bv3_dspProcessor::compressorParam(int band, int field) {
    BVFD& dynamics = stateGroup_.dynamics;
    const Compander& compander = band == k_band_pre    ? dynamics.preCompander
                                 : band == k_band_post ? dynamics.postCompander
                                                       : dynamics.bands[band].compander;
    switch (field) {
    case k_field_threshold:
        return compander.compressor.checkedParam(Compressor::kThreshold);
    case k_field_makeup:
        return compander.compressor.checkedParam(Compressor::kMakeup);
    case k_field_ratio:
        return compander.compressor.checkedParam(Compressor::kRatio);
    default:
        return nullptr;
    }
}

void bv3_dspProcessor::subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) {
    if (!isLoading_)
        PresetableProcessor::subGroupParamChanged(subGroupIndex, paramIndex, source);
}

void bv3_dspProcessor::endParamsUpdate() {
    isLoading_ = false;
    PresetableProcessor::endParamsUpdate();
}

void bv3_dspProcessor::pushState() {
    if (!pushRecord(state_))
        fetchState();
}

bool bv3_dspProcessor::adoptState(const zdsp_bv3_state& decoded) {
    constexpr auto kBandIndex = &zdsp_bvfd_band_parameters::band_index;
    zdsp_bv3_state completed = decoded;
    zdsp_bvfd_parameters& dynamics = completed.bvfd;
    if (!zdsp::completeIndexes(dynamics.multi_band_compander, dynamics.multi_band_compander_count,
                               kBandIndex))
        return false;
    std::ranges::sort(dynamics.multi_band_compander, {}, kBandIndex);

    fetchState();
    fillGaps(completed, state_);
    state_ = completed;
    return true;
}
