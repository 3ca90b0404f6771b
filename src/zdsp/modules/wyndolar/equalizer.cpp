/*
 * Holds the filter list and the sample rate, and starts one shared cascade with both of them
 * whenever either is set.
 */
#include "zdsp/modules/wyndolar/equalizer.h"

#include "zdsp/core/biquad_design.h"
#include "zdsp/core/blob.h"

#include <algorithm>

namespace zdsp::wyndolar {
namespace {

bool same_filter(const zdsp_iir_filter_parameters& a, const zdsp_iir_filter_parameters& b) {
    return enum_number(a.type) == enum_number(b.type) && a.fchz == b.fchz && a.gaindb == b.gaindb &&
           a.q == b.q && a.order == b.order && a.enabled == b.enabled;
}

} // namespace

equalizer::equalizer(memory_carver& carver, std::int32_t num_channels)
    : cascade_(carver, k_num_filters * k_max_filter_sections, num_channels), num_channels_(num_channels) {}

void equalizer::prepare(std::int32_t sample_rate) {
    sample_rate_ = sample_rate;
    cascade_.start_filters(filters_, sample_rate_);
}

void equalizer::set_filters(const filter_list& filters) {
    // The fields are compared exactly; a NaN never equals itself, so a list with one is started
    // afresh on each call.
    if (std::ranges::equal(filters, filters_, same_filter))
        return;
    filters_ = filters;
    cascade_.start_filters(filters_, sample_rate_);
}

} // namespace zdsp::wyndolar
