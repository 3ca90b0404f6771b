/// The virtual-bass section: a mono bass signal, made at a quarter of the rate, for the owner to add to
/// its delayed channels.
///
///     mix -- decimate -- low-pass -+- up to 90 Hz --- device 1 -+- gain -- interpolate -- both outputs
///                                  +- 90 to 135 Hz -- device 2 -+
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/param_address.h"

#include <zdsp_virtualbass.nanopb.h>

#include <cstdint>

struct zdsp_virtualbass;

namespace zdsp::bv3 {

inline constexpr std::int32_t k_max_bass_block = 256;
/// In full-rate samples, with the longest lookahead.
inline constexpr std::int32_t k_max_bass_latency = 2982;

/// A disabled section, as a part of its owner's layout.
zdsp_virtualbass* carve_virtualbass(memory_carver& carver);

} // namespace zdsp::bv3

std::uint32_t zdsp_virtualbass_get_memory_size();
void zdsp_virtualbass_init(zdsp_virtualbass** handle, std::int8_t** running);
/// Returns 0.
std::int32_t zdsp_virtualbass_prepare(zdsp_virtualbass* section, std::int32_t channels,
                                      std::int32_t sample_rate, std::int32_t frames);
void zdsp_virtualbass_reset(zdsp_virtualbass* section);
inline void zdsp_virtualbass_close(zdsp_virtualbass* /*section*/) {}

// Both pass over a null record, and neither heeds the devices' presence flags.
void zdsp_virtualbass_set_parameters(zdsp_virtualbass* section,
                                     const zdsp_virtualbass_parameters* parameters);
void zdsp_virtualbass_get_parameters(const zdsp_virtualbass* section,
                                     zdsp_virtualbass_parameters* parameters);
/// The id of a plain address is the schema's field number; any other address changes nothing.
void zdsp_virtualbass_set_float_param(zdsp_virtualbass* section, zdsp_param_address address, float value);

/// Writes two outputs, whatever the number of inputs; when disabled, it silences one for each input.
/// `num_frames` is at most `k_max_bass_block`; frames beyond a multiple of 4 get no bass.
void zdsp_virtualbass_process(zdsp_virtualbass* section, const float* const* inputs, float* const* outputs,
                              std::int32_t num_frames);

/// In full-rate samples; 0 when disabled.
std::int32_t zdsp_virtualbass_get_latency(const zdsp_virtualbass* section);
bool zdsp_virtualbass_is_enabled(const zdsp_virtualbass* section);
