/// The stages of Brontavox 3 in their order, for one or two channels and blocks of at most 256 frames.
///
///     pre filter -- STFT with the spectral compander -+- delay ---------+- post filter
///                                                     +- virtual bass --+
#pragma once

#include "zdsp/core/delay.h"
#include "zdsp/core/iir_bank.h"
#include "zdsp/core/stft.h"
#include "zdsp/modules/bv3/spectral_compander.h"
#include "zdsp/modules/bv3/virtualbass.h"

#include <array>

namespace zdsp::bv3 {

class signal_path {
public:
    static constexpr std::int32_t k_max_channels = spectral_compander::k_max_channels;
    static constexpr std::int32_t k_max_block = k_max_bass_block;

    /// The hook must outlive the path.
    explicit signal_path(const zdsp_probe& probe) : compander_(probe) {}

    /// Takes the parts that the path does not hold itself. It must not move afterwards.
    zdsp_status carve(memory_carver& carver);
    /// The caller has checked the format.
    void prepare(std::int32_t num_channels, std::int32_t sample_rate, std::int32_t num_frames);
    void reset();
    void close();

    void process(float* const* channels, std::int32_t num_frames);

    /// 0 until prepared.
    std::int32_t num_channels() const { return num_channels_; }
    std::int32_t latency() const;

    zdsp_iir_bank* pre_filter() const { return pre_filter_; }
    zdsp_iir_bank* post_filter() const { return post_filter_; }
    spectral_compander& compander() { return compander_; }
    const spectral_compander& compander() const { return compander_; }
    /// With both devices present.
    zdsp_virtualbass_parameters bass_parameters() const;
    void set_bass_parameters(const zdsp_virtualbass_parameters& parameters);

private:
    void add_bass(float* const* channels, std::int32_t num_frames);
    void align_channels_with_bass();

    std::int32_t num_channels_ = 0;
    zdsp_iir_bank* pre_filter_ = nullptr;
    zdsp_stft* stft_ = nullptr;
    spectral_compander compander_;
    zdsp_virtualbass* bass_ = nullptr;
    std::array<float*, k_max_channels> bass_outputs_{};
    std::array<zdsp_delay*, k_max_channels> channel_delays_{};
    zdsp_iir_bank* post_filter_ = nullptr;
};

} // namespace zdsp::bv3
