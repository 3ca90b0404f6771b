/// Gathers the stages' gains into one linear gain for each band, and puts those on the spectra.
/// `band_energy` holds one channel's bands after another's; `dry_wet` is the share of the processed signal.
#pragma once

#include "zdsp/fft/fft.h"

#include <cstdint>

// The energies follow the gains, so that each stage measures what the one before has left.
void zdsp_bv3_apply_common_gain(float gain_db, float* band_gain, float* band_energy,
                                std::int32_t num_channels, std::int32_t num_bands);
void zdsp_bv3_apply_band_gains(const float* gains_db, float* band_gain, float* band_energy,
                               std::int32_t num_channels, std::int32_t num_bands);

/// Lowers each band's reduction to at most its `diffmax_db` more than either neighbour's.
void zdsp_bv3_limit_band_differences(float* reductions_db, const float* diffmax_db, std::int32_t num_bands);

/// One gain on the bins from `from` up to `to`.
void zdsp_bv3_apply_band_gain(zdsp_complex* const* spectra, std::int32_t num_channels, std::int32_t from,
                              std::int32_t to, float gain, float dry_wet);
/// A raised cosine that starts at `gain_from` and would reach `gain_to` at bin `to`.
void zdsp_bv3_apply_transition(zdsp_complex* const* spectra, std::int32_t num_channels, std::int32_t from,
                               std::int32_t to, float gain_from, float gain_to, float dry_wet);
