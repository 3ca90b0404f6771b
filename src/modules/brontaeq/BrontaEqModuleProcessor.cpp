/*
 * Keeps the filters of the module, the entries of `state_` and the parameter groups in step by
 * index. Construction overwrites the filters fetched from the module with the defaults here and
 * pushes them back. After that, a change in a group sends just that filter, while a loaded state
 * is first merged into `state_` by entry index.
 */
#include "modules/brontaeq/BrontaEqModuleProcessor.h"

#include "zdsp/modules/brontaeq/brontaeq.h"

#include <zdsp_brontaeq.pb.h>

using zdsp::IirFilterParameters;

namespace {

/// Type, frequency, gain, q, order and switch. Together they are flat.
constexpr std::array<zdsp_iir_filter_parameters, zdsp::brontaeq::k_max_filters> kDefaultFilters{{
    {zdsp_iir_filter_parameters_dtype_butterworth_highpass, 180.0f, 0.0f, 0.1f, 4, false},
    {zdsp_iir_filter_parameters_dtype_lowshelf, 240.0f, 0.0f, 0.8f, 2, true},
    {zdsp_iir_filter_parameters_dtype_peak, 220.0f, 0.0f, 1.5f, 2, true},
    {zdsp_iir_filter_parameters_dtype_peak, 500.0f, 0.0f, 1.5f, 2, true},
    {zdsp_iir_filter_parameters_dtype_peak, 1200.0f, 0.0f, 1.5f, 2, true},
    {zdsp_iir_filter_parameters_dtype_peak, 2400.0f, 0.0f, 1.5f, 2, true},
    {zdsp_iir_filter_parameters_dtype_peak, 4800.0f, 0.0f, 1.5f, 2, true},
    {zdsp_iir_filter_parameters_dtype_peak, 9600.0f, 0.0f, 1.5f, 2, true},
    {zdsp_iir_filter_parameters_dtype_highshelf, 4000.0f, 0.0f, 1.0f, 2, true},
    {zdsp_iir_filter_parameters_dtype_butterworth_lowpass, 12000.0f, 0.0f, 0.1f, 4, false},
}};

// Indexed by the field number that the module derives from a parameter id, so the order must match
// the module's: field 2 is the q.
constexpr std::array<int, zdsp::brontaeq::k_num_fields> kParamOfField{
    IirFilterParameters::kFrequency, IirFilterParameters::kGain, IirFilterParameters::kQ,
    IirFilterParameters::kEnabled};

} // namespace

brontaeq_dspProcessor::brontaeq_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : PresetableProcessor(assets,
                          {.typeName = "brontaeq_dsp",
                           .factory = {zdsp_brontaeq_get_memory_size, zdsp_brontaeq_init},
                           .enableBlob = zdsp::brontaeq::k_enable_blob,
                           .stateBlob = zdsp::brontaeq::k_state_blob},
                          {.read = "fail retrive state parameter"},
                          zdsp::brontaeq::state::default_instance()) {
    // `hasFilter` goes by the count that the base constructor fetched from the module, so the
    // module decides how many groups exist. That count must not exceed the length of
    // `kDefaultFilters`.
    for (int index = 0; hasFilter(index); ++index) {
        state_.peq_filter[index].filter = kDefaultFilters[index];
        // Each group refers to its filter inside `state_`. A deque does not move its elements when
        // it grows at the end, so the groups keep their addresses as well.
        filterGroups_.emplace_back("filter", state_.peq_filter[index].filter);
    }
    pushRecord(state_);
    if (buildIndex)
        buildParameterIndex();
}

void brontaeq_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", enabled_);
    // The next free number serves as the group's index, so group k is filter k as long as no other
    // group is added before these.
    for (IirFilterParameters& group : filterGroups_)
        addGroup(getNumGroups(), group);
    exposeParams([this](int id) { return paramWithId(id); });
}

PluginParameters::Param* brontaeq_dspProcessor::paramWithId(int id) const {
    const int filter = zdsp_brontaeq_param_filter_index(id);
    const int field = zdsp_brontaeq_param_field(id);
    // The id comes from the module's table and may belong to no filter, or to a field without a
    // parameter here; null keeps it out of the mappings.
    if (!hasFilter(filter) || field >= zdsp::brontaeq::k_num_fields)
        return nullptr;
    return filterGroups_[filter].checkedParam(kParamOfField[field]);
}

void brontaeq_dspProcessor::subGroupParamChanged(int subGroupIndex, int, ChangeSource) {
    if (hasFilter(subGroupIndex))
        pushFilter(subGroupIndex);
}

void brontaeq_dspProcessor::pushFilter(int index) {
    zdsp_brontaeq_state single{};
    // The count goes from 0 to 1, and the copied entry brings its own index. The message for
    // filter 7 thus has a single entry, at position 0, that still names filter 7.
    single.peq_filter[single.peq_filter_count++] = state_.peq_filter[index];
    pushRecord(single);
}

// With entries for filters 2 and 5, those two are replaced and the others are switched off but
// keep their frequency and gain. An index out of range is skipped, and of two entries with the
// same index the later wins. Only `filter` is copied, never the index, so the entries of `state_`
// stay in order.
bool brontaeq_dspProcessor::adoptState(const zdsp_brontaeq_state& decoded) {
    for (int index = 0; hasFilter(index); ++index)
        state_.peq_filter[index].filter.enabled = false;
    for (const zdsp_brontaeq_peq& entry : std::span(decoded.peq_filter, decoded.peq_filter_count))
        if (hasFilter(entry.index))
            state_.peq_filter[entry.index].filter = entry.filter;
    return true;
}
