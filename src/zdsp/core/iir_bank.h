/// Slots of parametric filters, designed together into one cascade that runs on one or two channels.
/// Changing a slot takes effect at the next design step. The slots share room for four sections each.
#pragma once

#include "zdsp/core/biquad_cascade.h"
#include "zdsp/core/biquad_design.h"
#include "zdsp/core/memory_carver.h"
#include "zdsp/core/param_address.h"

#include <cstdint>

struct zdsp_iir_bank {
    static constexpr int k_max_channels = 2;

    std::int32_t max_filters;
    /// 0 until prepared.
    std::int32_t num_channels;
    std::int32_t sample_rate;
    /// Each has a state of its own and the shared coefficients.
    zdsp_biquad_cascade cascades[k_max_channels];
    float* coefficients;
    zdsp_iir_filter_parameters* filters;
};

namespace zdsp {

/// A bank of disabled slots, as a part of its owner's layout.
zdsp_iir_bank* carve_iir_bank(memory_carver& carver, std::int32_t num_slots);

} // namespace zdsp

std::uint32_t zdsp_iir_bank_get_memory_size(std::int32_t num_slots);
/// Returns 1 for a null `handle`, otherwise 0.
std::int32_t zdsp_iir_bank_init(zdsp_iir_bank** handle, std::int32_t num_slots, std::int8_t** running);

// A null record, or a slot that the bank does not have, is ignored.
void zdsp_iir_bank_set_filter(zdsp_iir_bank* bank, const zdsp_iir_filter_parameters* filter,
                              std::int32_t slot);
void zdsp_iir_bank_get_filter(const zdsp_iir_bank* bank, zdsp_iir_filter_parameters* filter,
                              std::int32_t slot);
/// The first index of the address names the slot, its id the field.
void zdsp_iir_bank_set_float_param(zdsp_iir_bank* bank, zdsp_param_address address, float value);

/// Resets and designs. Returns 1, changing nothing, for more than two channels or a rate below 1.
std::int32_t zdsp_iir_bank_prepare(zdsp_iir_bank* bank, std::int32_t num_channels, std::int32_t sample_rate);
/// Keeps the states unless the number of sections changes, so that retuning does not click.
void zdsp_iir_bank_design(zdsp_iir_bank* bank);
void zdsp_iir_bank_reset(zdsp_iir_bank* bank);

void zdsp_iir_bank_process(zdsp_iir_bank* bank, float* const* outputs, const float* const* inputs,
                           std::int32_t num_frames);
void zdsp_iir_bank_process_inplace(zdsp_iir_bank* bank, float* const* channels, std::int32_t num_frames);

/// Takes over the source's format and designed sections, but not its slots, and starts from rest.
void zdsp_iir_bank_copy(zdsp_iir_bank* destination, const zdsp_iir_bank* source);
/// The same with poles and zeros exchanged, which is stable only for a minimum-phase source.
void zdsp_iir_bank_copy_inverse(zdsp_iir_bank* destination, const zdsp_iir_bank* source);
