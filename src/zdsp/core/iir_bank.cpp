/*
 * Turns the settings in the slots into one packed list of biquad sections and runs each channel
 * through it. Setting a slot only stores a record; the design step reads the records, writes the
 * coefficients that both cascades point to and updates the section counts, and processing uses
 * just those results. A bank needs a prepare, or a copy from a prepared bank, before it processes,
 * since until then it has no channels.
 */
#include "zdsp/core/iir_bank.h"

#include <algorithm>
#include <array>
#include <span>

using zdsp::k_biquad_coefficients;
using zdsp::k_biquad_states;
using zdsp::k_max_filter_sections;

namespace {

std::int32_t section_capacity(const zdsp_iir_bank& bank) {
    return bank.max_filters * k_max_filter_sections;
}

bool has_slot(const zdsp_iir_bank& bank, std::int32_t slot) {
    return slot >= 0 && slot < bank.max_filters;
}

/// Packs the slots' sections in slot order. A filter that would not fit is lowered in order.
std::int32_t design_sections(zdsp_iir_bank& bank) {
    std::int32_t total = 0;
    for (int slot = 0; slot < bank.max_filters && total < section_capacity(bank); ++slot) {
        zdsp_iir_filter_parameters filter = bank.filters[slot];
        // Lowers the order in a copy, so the slot keeps what was asked for. A section covers two
        // orders: with 3 sections left, an order of 8 becomes 6.
        filter.order = std::min(filter.order, 2 * (section_capacity(bank) - total));
        total +=
            zdsp_biquad_design(&filter, bank.sample_rate, bank.coefficients + total * k_biquad_coefficients);
    }
    return total;
}

// Swaps numerator and denominator and divides by b0, which must not be 0. The last two
// coefficients have the sign of feedback that is added, hence the minus signs: 2, 1, 0, 0.5, 0
// becomes 0.5, -0.25, 0, -0.5, 0.
void invert_section(float* section) {
    const float b0 = section[0];
    const std::array inverse{1.0f / b0, -section[3] / b0, -section[4] / b0, -section[1] / b0,
                             -section[2] / b0};
    std::ranges::copy(inverse, section);
}

} // namespace

zdsp_iir_bank* zdsp::carve_iir_bank(memory_carver& carver, std::int32_t num_slots) {
    // Widened before the product, so that a huge slot count reaches the carver as too large
    // instead of overflowing.
    const std::int64_t num_sections = std::int64_t{num_slots} * k_max_filter_sections;
    auto* bank = carver.take<zdsp_iir_bank>();
    auto* coefficients = carver.take<float>(num_sections * k_biquad_coefficients);
    auto* first_state = carver.take<float>(num_sections * k_biquad_states);
    auto* second_state = carver.take<float>(num_sections * k_biquad_states);
    auto* filters = carver.take<zdsp_iir_filter_parameters>(num_slots);
    // While only measuring, `bank` is null and must not be written.
    if (carver.placing())
        *bank = {.max_filters = num_slots,
                 .cascades = {{0, first_state, coefficients}, {0, second_state, coefficients}},
                 .coefficients = coefficients,
                 .filters = filters};
    return bank;
}

std::uint32_t zdsp_iir_bank_get_memory_size(std::int32_t num_slots) {
    return zdsp::measure(zdsp::carve_iir_bank, num_slots);
}

std::int32_t zdsp_iir_bank_init(zdsp_iir_bank** handle, std::int32_t num_slots, std::int8_t** running) {
    if (handle == nullptr)
        return 1;
    *handle = zdsp::place(running, zdsp::carve_iir_bank, num_slots);
    return 0;
}

void zdsp_iir_bank_set_filter(zdsp_iir_bank* bank, const zdsp_iir_filter_parameters* filter,
                              std::int32_t slot) {
    if (filter != nullptr && has_slot(*bank, slot))
        bank->filters[slot] = *filter;
}

void zdsp_iir_bank_get_filter(const zdsp_iir_bank* bank, zdsp_iir_filter_parameters* filter,
                              std::int32_t slot) {
    if (filter != nullptr && has_slot(*bank, slot))
        *filter = bank->filters[slot];
}

void zdsp_iir_bank_set_float_param(zdsp_iir_bank* bank, zdsp_param_address address, float value) {
    const auto slot = static_cast<std::int32_t>(zdsp_param_address_index(address));
    if (has_slot(*bank, slot))
        zdsp_iir_filter_set_field(&bank->filters[slot], zdsp_param_address_pop_index(address), value);
}

std::int32_t zdsp_iir_bank_prepare(zdsp_iir_bank* bank, std::int32_t num_channels, std::int32_t sample_rate) {
    if (num_channels < 0 || num_channels > zdsp_iir_bank::k_max_channels || sample_rate < 1)
        return 1;
    bank->num_channels = num_channels;
    bank->sample_rate = sample_rate;
    // The design clears the states only if the section count changes, so a new rate or channel
    // count needs this reset.
    zdsp_iir_bank_reset(bank);
    zdsp_iir_bank_design(bank);
    return 0;
}

void zdsp_iir_bank_design(zdsp_iir_bank* bank) {
    const std::int32_t num_sections = design_sections(*bank);
    for (zdsp_biquad_cascade& cascade : std::span(bank->cascades).first(bank->num_channels)) {
        if (cascade.num_sections != num_sections) {
            cascade.num_sections = num_sections;
            zdsp_iir_bank_reset(bank);
        }
    }
}

void zdsp_iir_bank_reset(zdsp_iir_bank* bank) {
    // Clears the full capacity of both cascades, whatever part is in use.
    for (zdsp_biquad_cascade& cascade : bank->cascades)
        std::fill_n(cascade.state, section_capacity(*bank) * k_biquad_states, 0.0f);
}

void zdsp_iir_bank_process(zdsp_iir_bank* bank, float* const* outputs, const float* const* inputs,
                           std::int32_t num_frames) {
    std::array<zdsp::biquad_channel, zdsp_iir_bank::k_max_channels> channels{};
    for (int c = 0; c < bank->num_channels; ++c)
        channels[c] = {bank->coefficients, bank->cascades[c].state, inputs[c], outputs[c]};
    // The first cascade's count stands for all, since the design and the copy give the channels in
    // use the same one. With no channels the span is empty.
    zdsp::run_biquads(std::span(channels).first(bank->num_channels), bank->cascades[0].num_sections,
                      num_frames);
}

void zdsp_iir_bank_process_inplace(zdsp_iir_bank* bank, float* const* channels, std::int32_t num_frames) {
    zdsp_iir_bank_process(bank, channels, channels, num_frames);
}

void zdsp_iir_bank_copy(zdsp_iir_bank* destination, const zdsp_iir_bank* source) {
    // A smaller destination keeps only the sections that fit, from the front of the list.
    const std::int32_t num_sections =
        std::min(source->cascades[0].num_sections, section_capacity(*destination));
    destination->num_channels = source->num_channels;
    destination->sample_rate = source->sample_rate;
    for (zdsp_biquad_cascade& cascade : destination->cascades)
        cascade.num_sections = num_sections;
    // The destination's slots are untouched, so a later design there replaces these coefficients.
    std::copy_n(source->coefficients, num_sections * k_biquad_coefficients, destination->coefficients);
    zdsp_iir_bank_reset(destination);
}

void zdsp_iir_bank_copy_inverse(zdsp_iir_bank* destination, const zdsp_iir_bank* source) {
    zdsp_iir_bank_copy(destination, source);
    // The response of a cascade is the product of its sections, so inverting each one inverts the
    // whole. The source keeps its own coefficients.
    for (int k = 0; k < destination->cascades[0].num_sections; ++k)
        invert_section(destination->coefficients + k * k_biquad_coefficients);
}
