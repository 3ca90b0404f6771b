/// The stages and buffers of one channel of the excursion limiter. Its steps stand in the order of a
/// block; signal_path.cpp runs them, with the stages that both channels share in between.
#pragma once

#include "zdsp/core/multirate.h"
#include "zdsp/modules/xdlimiter/excursion_gain.h"
#include "zdsp/modules/xdlimiter/gain_upsampler.h"
#include "zdsp/modules/xdlimiter/masking.h"
#include "zdsp/modules/xdlimiter/model.h"
#include "zdsp/modules/xdlimiter/reference.h"
#include "zdsp/modules/xdlimiter/spectral.h"
#include "zdsp/modules/xdlimiter/suppression.h"
#include "zdsp/modules/xdlimiter/threshold.h"
#include "zdsp/modules/xdlimiter/transient.h"

namespace zdsp::xdlimiter {

class channel {
public:
    using low_block = std::array<float, k_low_block>;

    void carve(memory_carver& carver);
    void configure(const zdsp_xdlimiter_channel_state& settings);
    void prepare(std::int32_t sample_rate, std::int32_t num_frames);
    void reset();

    /// Holds the high band back by the time that the low band spends in the shared stages.
    void set_low_band_latency(std::int32_t low_rate_samples);
    /// From `split` to `recombine`, at the full rate.
    std::int32_t latency() const;

    // Each `count` is in low-rate samples.

    /// Fills `low_band`, and keeps the high band.
    void split(const float* input, int count);
    /// Fills `excursion` and `gain`.
    void find_slow_gain(int count);
    /// Applies `gain`, and fills `clipped` with what a hard limit on the excursion would leave.
    void attenuate_and_clip(int count);
    /// Once a hop. `output` may be either input; both are overwritten.
    void shape_spectrum(zdsp_complex* signal, zdsp_complex* clipped_signal, zdsp_complex* output);
    /// Fills `excursion` anew from the shaped low band, and returns the threshold to limit it to.
    float find_threshold_db(int count);
    /// Gives the high band the low band's whole gain, and adds the two.
    void recombine(const float* limiter_gains, float* output, int count);

    float transient() const { return transient_; }

    low_block low_band{};
    low_block excursion{};
    low_block clipped{};
    low_block gain{};

private:
    void copy_model();

    zdsp_multirate_bank* bank_ = nullptr;
    zdsp_xdlimiter_model* input_model_ = nullptr;
    zdsp_xdlimiter_model* inverse_model_ = nullptr;
    zdsp_xdlimiter_model* output_model_ = nullptr;
    zdsp_xdlimiter_excursion_gain* slow_gain_ = nullptr;
    zdsp_xdlimiter_masking* masking_ = nullptr;
    zdsp_xdlimiter_transient* transient_detector_ = nullptr;
    zdsp_xdlimiter_spectral* shaper_ = nullptr;
    zdsp_xdlimiter_reference* reference_ = nullptr;
    zdsp_xdlimiter_suppression* suppression_ = nullptr;
    zdsp_xdlimiter_threshold* threshold_ = nullptr;
    gain_upsampler upsampler_;

    float clip_level_ = 0.0f;
    float output_gain_ = 0.0f;
    std::array<float, k_block> high_band_{};
    band_values masking_db_{};
    float transient_ = 0.0f;
};

} // namespace zdsp::xdlimiter
