/// IIR banks of one slot, which is all that the filters of this module need.
#pragma once

#include "zdsp/core/iir_bank.h"

namespace zdsp::bv3 {

constexpr zdsp_iir_filter_parameters butterworth_highpass(float cutoff_hz, std::int32_t order) {
    return {.type = zdsp_iir_filter_parameters_dtype_butterworth_highpass,
            .fchz = cutoff_hz,
            .order = order,
            .enabled = true};
}

constexpr zdsp_iir_filter_parameters butterworth_lowpass(float cutoff_hz, std::int32_t order) {
    return {.type = zdsp_iir_filter_parameters_dtype_butterworth_lowpass,
            .fchz = cutoff_hz,
            .order = order,
            .enabled = true};
}

// Only the placing pass may touch the bank; while memory is just being measured there is nothing
// to write to. The filter is stored here but not designed, unlike in redesign(), so the owner
// still has to prepare the bank before use.
inline zdsp_iir_bank* carve_single_filter(memory_carver& carver, const zdsp_iir_filter_parameters& filter) {
    auto* bank = carve_iir_bank(carver, 1);
    if (carver.placing())
        zdsp_iir_bank_set_filter(bank, &filter, 0);
    return bank;
}

inline zdsp_iir_filter_parameters filter_of(const zdsp_iir_bank* bank) {
    zdsp_iir_filter_parameters filter{};
    zdsp_iir_bank_get_filter(bank, &filter, 0);
    return filter;
}

// The order matters: the design step works from the parameters held in slot 0, so they must be
// replaced first. Setting them alone would not ask for new coefficients.
inline void redesign(zdsp_iir_bank* bank, const zdsp_iir_filter_parameters& filter) {
    zdsp_iir_bank_set_filter(bank, &filter, 0);
    zdsp_iir_bank_design(bank);
}

} // namespace zdsp::bv3
