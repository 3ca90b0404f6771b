/// The equalizer's signal path: a section for each band, redesigned in every block in which a gain glides.
/// Gains are in dB.
#pragma once

#include "zdsp/core/shared_cascade.h"
#include "zdsp/modules/eq/band_layout.h"

namespace zdsp::eq {

using band_gains = std::array<float, k_max_bands>;

class graphic_equalizer {
public:
    graphic_equalizer() = default;
    graphic_equalizer(memory_carver& carver, std::int32_t max_channels)
        : cascade_(carver, k_max_bands, max_channels) {}

    /// 0 until prepared.
    std::int32_t num_bands() const { return layout_.count; }

    /// Follow it with `restart`.
    void prepare(std::span<const float> custom_frequencies, std::int32_t sample_rate);
    /// Jumps to these gains and starts from rest.
    void restart(const band_gains& gains);
    /// Jumps to these gains and leaves the filters' state as it is; redesigns only if a gain differs.
    void jump_to(const band_gains& gains);

    /// Moves the gains as far as one block allows. False when they had all arrived.
    bool glide_towards(const band_gains& targets, std::int32_t num_frames);

    void process(float* const* channels, std::int32_t num_channels, std::int32_t num_frames) {
        cascade_.process(channels, num_channels, num_frames);
    }

private:
    float boost_compensation_db() const;
    void design();

    band_layout layout_;
    std::int32_t sample_rate_ = 0;
    band_gains gains_{};
    shared_cascade cascade_;
};

} // namespace zdsp::eq
