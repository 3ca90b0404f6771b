/*
 * Runs one channel through a bank of two filters, a shelving and a peak one, and guards the
 * recursion against overflow. The filters are set and designed together, and another model can
 * take them over as they are or inverted. After each block the filter state is checked, and a
 * state that is no longer finite is cleared.
 */
#include "zdsp/modules/xdlimiter/model.h"

#include <algorithm>
#include <cmath>

namespace {

// The last entry counts the slots and sizes the bank.
enum slot : std::int32_t { shelving_slot, peak_slot, num_slots };

zdsp_xdlimiter_model* carve_model(zdsp::memory_carver& carver) {
    auto* model = carver.take<zdsp_xdlimiter_model>();
    zdsp_iir_bank* bank = zdsp::carve_iir_bank(carver, num_slots);
    if (carver.placing())
        model->bank = bank;
    return model;
}

// The state feeds back into later output, so one infinity or NaN there would spoil the blocks that
// follow.
bool has_finite_state(const zdsp_biquad_cascade& cascade) {
    return std::all_of(cascade.state, cascade.state + cascade.num_sections * zdsp::k_biquad_states,
                       [](float value) { return std::isfinite(value); });
}

} // namespace

std::uint32_t zdsp_xdlimiter_model_get_memory_size() {
    return zdsp::measure(carve_model);
}

void zdsp_xdlimiter_model_init(zdsp_xdlimiter_model** handle, std::int8_t** running) {
    *handle = zdsp::place(running, carve_model);
}

void zdsp_xdlimiter_model_set_rate(zdsp_xdlimiter_model* model, std::int32_t rate) {
    zdsp_iir_bank_prepare(model->bank, 1, rate);
}

void zdsp_xdlimiter_model_set_filters(zdsp_xdlimiter_model* model,
                                      const zdsp_xdlimiter_excursion_model* filters) {
    zdsp_iir_bank_set_filter(model->bank, &filters->shelving_approximation, shelving_slot);
    zdsp_iir_bank_set_filter(model->bank, &filters->peak_approximation, peak_slot);
    // Designing comes after both slots are filled, so that it sees the new pair.
    zdsp_iir_bank_design(model->bank);
}

void zdsp_xdlimiter_model_copy(zdsp_xdlimiter_model* destination, const zdsp_xdlimiter_model* source) {
    zdsp_iir_bank_copy(destination->bank, source->bank);
}

void zdsp_xdlimiter_model_copy_inverse(zdsp_xdlimiter_model* destination,
                                       const zdsp_xdlimiter_model* source) {
    zdsp_iir_bank_copy_inverse(destination->bank, source->bank);
}

void zdsp_xdlimiter_model_clear(zdsp_xdlimiter_model* model) {
    zdsp_iir_bank_reset(model->bank);
}

bool zdsp_xdlimiter_model_process(zdsp_xdlimiter_model* model, float* samples, std::int32_t count) {
    zdsp_iir_bank_process_inplace(model->bank, &samples, count);
    if (has_finite_state(model->bank->cascades[0]))
        return true;
    // Only the filter is cleared; the samples stay as computed, and the caller has to discard
    // them.
    zdsp_xdlimiter_model_clear(model);
    return false;
}
