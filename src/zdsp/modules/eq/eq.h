/// A graphic equalizer: a low shelf, peaking filters and a high shelf, at seven default frequencies or up to
/// fourteen custom ones. Gains lie within 20 dB and glide at 60 dB a second; nothing is delayed.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::eq {

inline constexpr std::int32_t k_default_bands = 7;
inline constexpr std::int32_t k_max_bands = 14;

/// Also the id of the float parameter that switches the module.
inline constexpr std::int32_t k_enable_blob = 52;
/// A float in dB for each band. Before the first prepare any number is taken.
inline constexpr std::int32_t k_gains_blob = 53;
/// A `zdsp_eq_custom_bands`, which takes effect at the next prepare. It cannot be read back.
inline constexpr std::int32_t k_custom_bands_blob = 54;
inline constexpr std::uint32_t k_max_custom_bands_bytes = 140;

// First indexes of float parameters whose id is the band.
inline constexpr std::uint32_t k_index_frequencies = 2;
inline constexpr std::uint32_t k_index_gains = 3;

} // namespace zdsp::eq

std::uint32_t zdsp_eq_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_eq_init(void* memory);

/// `blob` is a `zdsp_eq_static_params`, which must leave room for the default bands.
std::uint32_t zdsp_eq_get_memory_size_static(const zdsp_static_parameters_common* common, const void* blob,
                                             std::uint32_t length);
zdsp_status zdsp_eq_init_static(void* memory, const zdsp_static_parameters_common* common, const void* blob,
                                std::uint32_t length);
