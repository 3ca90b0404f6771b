/// The non-linear distortion device: it replaces one channel of bass by its harmonics 2 to 5, in
/// proportions that do not depend on the level. The fundamental is not part of its curve.
///
///     in -+- lookahead -- divide -- harmonic curve -- multiply -- high-pass -- clip curve -- out
///         +- level detector -+---------------------------+
#pragma once

#include "zdsp/core/delay.h"
#include "zdsp/core/iir_bank.h"
#include "zdsp/core/param_address.h"
#include "zdsp/modules/bv3/level_detector.h"
#include "zdsp/modules/bv3/shaper_curve.h"

#include <zdsp_nld.nanopb.h>

#include <array>

struct zdsp_nld {
    static constexpr std::int32_t k_max_block = 256;
    static constexpr float k_max_lookahead_ms = 50.0f;
    /// The longest lookahead at 12000 Hz.
    static constexpr std::int32_t k_max_lookahead_samples = 600;

    bool harmonics_enable = false;
    /// 0 until prepared.
    std::int32_t sample_rate = 0;

    /// From each harmonic to the next, in dB.
    float slope = 0;
    /// The highest harmonic; a fraction fades the next one in.
    float range = 0;
    /// From -1, odd harmonics alone, to +1, even ones alone.
    float oddeven = 0;
    /// Of x to x^5; the first is always 0.
    std::array<float, 5> weights{};

    zdsp::bv3::level_detector::ballistics ballistics;
    float hold_ms = 0;
    float lookahead_ms = 0;

    zdsp::bv3::level_detector detector;
    std::array<float, k_max_block> level{};
    zdsp_delay* lookahead = nullptr;
    zdsp_shaper_curve* harmonic_curve = nullptr;
    zdsp_shaper_curve* clip_curve = nullptr;
    zdsp_iir_bank* highpass = nullptr;
};

namespace zdsp::bv3 {

struct nld_design {
    float highpass_hz = 0;
    std::int32_t highpass_order = 0;
    level_detector::ballistics ballistics;
    float hold_ms = 0;
    float lookahead_ms = 0;
};

/// A device with its harmonics off, as a part of its owner's layout.
zdsp_nld* carve_nld(memory_carver& carver, const nld_design& design);

} // namespace zdsp::bv3

std::uint32_t zdsp_nld_get_memory_size();
void zdsp_nld_init(zdsp_nld** handle, float hp_fc_hz, std::int32_t hp_order, float attack_ms,
                   float release_ms, float hold_ms, float ls_rel_shape, float lookahead_ms,
                   std::int8_t** running);
void zdsp_nld_prepare(zdsp_nld* nld, std::int32_t sample_rate);
void zdsp_nld_reset(zdsp_nld* nld);

/// Ignores `ls_rel_shape` and `clip_softness`; the clip follows `softness`. Stored tunings depend on both.
void zdsp_nld_set_parameters(zdsp_nld* nld, const zdsp_nld_parameters* parameters);
void zdsp_nld_get_parameters(const zdsp_nld* nld, zdsp_nld_parameters* parameters);
/// The id of a plain address is the schema's field number; any other address changes nothing.
void zdsp_nld_set_float_param(zdsp_nld* nld, zdsp_param_address address, float value);

/// Derives the weights from `slope` and `range`, and rebuilds the harmonic curve.
void zdsp_nld_update_harmonics(zdsp_nld* nld);
/// Retunes the level detector.
void zdsp_nld_update_coefficients(zdsp_nld* nld);
/// The callback of the harmonic curve; the context is the device.
void zdsp_nld_harmonic_polynomial(void* context, float* values, std::int32_t count);

/// At most `k_max_block` samples. With the harmonics off they stay as they are.
void zdsp_nld_process(zdsp_nld* nld, float* samples, std::int32_t count);
/// The lookahead in use, in samples; 0 with the harmonics off.
std::int32_t zdsp_nld_get_latency(const zdsp_nld* nld);
