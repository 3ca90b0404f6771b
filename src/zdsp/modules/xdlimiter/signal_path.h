/// The excursion limiter's block diagram. Only the low band, at half the rate, moves the cone:
///
///                                  +-> clip -+
///                                  |         v
///     split -+- low --> slow gain -+-> spectral shaper -> excursion limiter -+-> sum -> output limiter
///            |              :                                   :            |
///            +- high -> delay, and the product of the two gains, smoothed ---+
///
/// The excursion limiter's threshold follows the masking and the transients that the shaper finds.
#pragma once

#include "zdsp/core/probe.h"
#include "zdsp/core/stft.h"
#include "zdsp/modules/xdlimiter/channel.h"
#include "zdsp/modules/xdlimiter/lookahead.h"

namespace zdsp::xdlimiter {

class signal_path {
public:
    /// Call it on the object in its final place. Fails, with nothing to close, without memory for the FFT.
    zdsp_status carve(memory_carver& carver);
    void close();

    void configure(const zdsp_xdlimiter_state& state);
    void set_link(bool linked);
    /// For an even number of frames, at most `k_block`.
    void prepare(std::int32_t sample_rate, std::int32_t num_frames);
    void reset();
    std::int32_t latency() const;

    /// Both channels, in place.
    void process(float* const* audio, int num_frames, const zdsp_probe& probe);

private:
    static void zdsp_xdlimiter_spectrum_callback(void* context, zdsp_complex** spectra, int num_bins);

    void apply_slow_gain(int count);
    void shape_spectra(int count);
    void limit_excursion(int count, float transient, const zdsp_probe& probe);

    std::array<channel, k_channels> channels_;
    zdsp_stft* stft_ = nullptr;
    zdsp_xdlimiter_lookahead* excursion_limiter_ = nullptr;
    zdsp_xdlimiter_lookahead* output_limiter_ = nullptr;
    bool linked_ = false;
};

} // namespace zdsp::xdlimiter
