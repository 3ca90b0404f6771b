/// Multiband dynamics on the spectra of an STFT. The channels share their gains, which the louder decides.
///
///     band energies -- pre compander -- five band companders -- post compander -- gains on the bins
#pragma once

#include "zdsp/core/probe.h"
#include "zdsp/core/stft.h"
#include "zdsp/modules/bv3/bands.h"
#include "zdsp/modules/bv3/compressor.h"
#include "zdsp/modules/bv3/expander.h"

#include <bvfd.nanopb.h>

#include <array>

namespace zdsp::bv3 {

class spectral_compander {
public:
    static constexpr std::int32_t k_max_channels = 2;

    /// The bands are companders 0 to 4; these two follow them.
    static constexpr std::int32_t k_pre = k_num_bands;
    static constexpr std::int32_t k_post = k_num_bands + 1;

    /// The hook must outlive the compander.
    explicit spectral_compander(const zdsp_probe& probe) : probe_(&probe) {}

    void prepare(const zdsp_stft* stft, std::int32_t num_channels, std::int32_t sample_rate);
    void reset();

    /// Absent sub-messages keep their settings. Returns false if band limits were corrected or refused.
    bool set_parameters(const zdsp_bvfd_parameters& parameters);
    /// With every sub-message present.
    zdsp_bvfd_parameters parameters() const;

    void set_dry_wet(float share) { dry_wet_ = share; }
    /// Switching on resets all seven.
    void enable_compressors(bool enabled);
    void enable_expanders(bool enabled);
    zdsp_bvfd_compressor* compressor(std::int32_t compander_index) {
        return &companders_[compander_index].compressor;
    }

    void process(zdsp_complex* const* spectra, std::int32_t num_bins);

private:
    struct compander {
        void set_parameters(const zdsp_bvfd_compander_parameters& parameters);
        zdsp_bvfd_compander_parameters parameters() const;

        zdsp_bvfd_compressor compressor;
        zdsp_bvfd_expander expander;
    };

    struct stage_probes {
        std::int32_t level;
        std::int32_t compressor_gain;
        std::int32_t expander_gain;
    };

    bool set_band_limits(std::span<const float> requested);
    void update_layout();

    void measure_bands(const zdsp_complex* const* spectra);
    void run_full_band_stage(compander& stage, const stage_probes& probes);
    void run_band_stage();
    per_band<float> band_levels_db() const;
    per_band<float> compress_bands(const per_band<float>& levels_db);
    per_band<float> expand_bands(const per_band<float>& levels_db);
    void apply_gains(zdsp_complex* const* spectra) const;

    const zdsp_probe* probe_;
    /// These three are 0 until prepared.
    std::int32_t num_channels_ = 0;
    std::int32_t sample_rate_ = 0;
    std::int32_t num_bins_ = 0;
    /// From the energy of bins to the mean square of the signal.
    float energy_scale_ = 0;

    band_limits band_limits_{100, 500, 2000, 5000};
    per_band<float> diffmax_db_{3, 3, 3, 3, 3};
    float dry_wet_ = 1;
    bool compressors_enabled_ = true;
    bool expanders_enabled_ = true;
    std::array<compander, k_num_bands + 2> companders_{};

    per_band<band_layout> bands_{};
    // Of the current frame.
    std::array<float, std::size_t{k_max_channels} * k_num_bands> band_energy_{};
    per_band<float> band_gain_{};
};

} // namespace zdsp::bv3

/// The STFT's spectrum callback; the context is a `spectral_compander`.
void zdsp_bv3_spectral_compander(void* context, zdsp_complex** spectra, int num_bins);
