/// Brontavox 3: five-band compression and expansion in the frequency domain, with synthetic bass, between
/// two IIR filters. One or two channels, in blocks of at most 256 frames. The latency is 256 samples, and
/// with the bass on another 582 plus its lookahead.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::bv3 {

inline constexpr std::int32_t k_enable_blob = 920;
/// A `zdsp_bv3_state`. Absent sub-messages keep their settings, except the two bass devices.
inline constexpr std::int32_t k_state_blob = 921;
inline constexpr std::uint32_t k_max_state_bytes = 1040;

/// The state was applied, but its band limits were closer than an octave and were corrected or refused.
inline constexpr zdsp_status k_status_band_limits_adjusted = 4;
/// A float parameter that the module does not have, or a value that is not finite.
inline constexpr zdsp_status k_status_value_refused = 1;

// Float addresses, compared whole.
inline constexpr std::int32_t k_param_dry_wet = 1;
inline constexpr std::int32_t k_param_expanders_enable = 2;
inline constexpr std::int32_t k_param_compressors_enable = 3;
inline constexpr std::int32_t k_param_pre_filter_enable = 4;
inline constexpr std::int32_t k_param_pre_filter_frequency = 5;
inline constexpr std::int32_t k_param_post_filter_enable = 6;
inline constexpr std::int32_t k_param_post_filter_frequency = 7;
/// In dB, yet limited to [0, 1] on this way in.
inline constexpr std::int32_t k_param_bass_gain = 8;
inline constexpr std::int32_t k_param_pre_threshold = 10;

// A compressor's address is 1000 + 10 x band + field, where the two full-band ones count as bands too.
inline constexpr std::int32_t k_band_pre = 10;
inline constexpr std::int32_t k_band_post = 11;
inline constexpr std::int32_t k_field_threshold = 0;
inline constexpr std::int32_t k_field_makeup = 1;
inline constexpr std::int32_t k_field_ratio = 2;
inline constexpr std::int32_t k_first_compressor_param = 1000;
inline constexpr std::int32_t k_last_compressor_param = 2000;
inline constexpr std::int32_t k_fields_per_compressor = 10;
/// The band and the field of any other address.
inline constexpr std::int32_t k_no_compressor = 1000;

// Gains and levels are in dB, once a frame: one value of the full-band stages, five of the band stage.
inline constexpr std::int32_t k_probe_pre_compressor = 1;
inline constexpr std::int32_t k_probe_pre_expander = 2;
inline constexpr std::int32_t k_probe_pre_level = 3;
inline constexpr std::int32_t k_probe_band_compressors = 4;
inline constexpr std::int32_t k_probe_band_expanders = 5;
inline constexpr std::int32_t k_probe_band_levels = 6;
inline constexpr std::int32_t k_probe_post_compressor = 7;
inline constexpr std::int32_t k_probe_post_expander = 8;
inline constexpr std::int32_t k_probe_post_level = 9;
inline constexpr std::int32_t k_probe_input = 10;
inline constexpr std::int32_t k_probe_output = 11;
inline constexpr std::int32_t k_probe_input_spectra = 12;
inline constexpr std::int32_t k_probe_output_spectra = 13;

constexpr bool is_compressor_param(std::int32_t id) {
    return id >= k_first_compressor_param && id <= k_last_compressor_param;
}

} // namespace zdsp::bv3

constexpr std::int32_t zdsp_bv3_param_band_index(std::int32_t id) {
    using namespace zdsp::bv3;
    return is_compressor_param(id) ? (id - k_first_compressor_param) / k_fields_per_compressor
                                   : k_no_compressor;
}

constexpr std::int32_t zdsp_bv3_param_field(std::int32_t id) {
    using namespace zdsp::bv3;
    return is_compressor_param(id) ? id % k_fields_per_compressor : k_no_compressor;
}

std::uint32_t zdsp_bv3_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_bv3_init(void* memory);

// The init refuses all static parameters but the built-in ones.
std::uint32_t zdsp_bv3_get_memory_size_static(const zdsp_static_parameters_common* common);
zdsp_status zdsp_bv3_init_static(void* memory, const zdsp_static_parameters_common* common);
std::uint32_t zdsp_bv3_get_memory_size_static_copy(zdsp_static_parameters_common common);
zdsp_status zdsp_bv3_init_static_copy(void* memory, zdsp_static_parameters_common common);
