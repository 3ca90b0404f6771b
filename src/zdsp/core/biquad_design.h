/// Turns the description of a parametric filter into second-order sections for biquad_cascade.h.
/// Frequencies are in Hz; one at or above half the sample rate is held just below it.
#pragma once

#include "zdsp/core/param_address.h"

#include <zdsp_iir_filter.nanopb.h>

#include <cstdint>

namespace zdsp {

/// The highest order that tunings may ask for, and the sections that it takes.
inline constexpr int k_max_filter_order = 8;
inline constexpr int k_max_filter_sections = k_max_filter_order / 2;

/// The most that tunings may boost or cut with one filter of a cascade. The design keeps each section within
/// float's range, but ten of them in series would leave it; ten at this gain make at most 250 dB.
inline constexpr float k_max_filter_gain_db = 25.0f;

} // namespace zdsp

/// Returns the number of sections: order / 2 for the low- and high-pass types, for which the caller
/// makes room, and one for the others. A disabled filter has none, and so has one with an unknown type
/// or an unusable value in a field that its type reads. Below a rate of 1, only the gain type writes its
/// section. Sections
/// that would not be finite and stable (filter_bounds.h), from a gain of hundreds of dB or a vanishing q,
/// are overwritten with plain wires (1, 0, 0, 0, 0), and none is counted.
std::int32_t zdsp_biquad_design(const zdsp_iir_filter_parameters* filter, std::int32_t sample_rate,
                                float* coefficients);

/// The Butterworth types on their own. An odd order is designed as the even one below it.
std::int32_t zdsp_butterworth_design(std::int32_t order, std::int32_t highpass, float* coefficients,
                                     float sample_rate, float cutoff_hz);

/// Sets the field whose number is the id of a plain address; any other address changes nothing.
void zdsp_iir_filter_set_field(zdsp_iir_filter_parameters* filter, zdsp_param_address address, float value);
