/// A compressor's gain computer, from frame levels in dB to gains in dB. Its release depends on the
/// programme: of two capacitors in series, the large one charges only under sustained reduction and
/// then takes seconds to drain.
#pragma once

#include "zdsp/core/module.h"
#include "zdsp/modules/bv3/gain_law.h"

#include <compressor.nanopb.h>

#include <cstdint>

struct zdsp_bvfd_compressor {
    struct capacitor {
        float charge = 0;
        float decay = 0;
    };

    /// In dB of reduction.
    struct memory {
        float held = 0;
        std::int32_t hold_counter = 0;
        float fast_cap = 0;
        float slow_cap = 0;
        float smoothed = 0;
    };

    zdsp_bvfd_compressor_parameters settings{};
    /// Frames a second; nothing is derived from the settings while it is 0.
    float rate = 0;

    zdsp::bv3::knee_curve curve;
    std::int32_t hold_samples = 0;
    capacitor fast;
    capacitor slow;
    /// Makes up for the share of a steady reduction that the charging resistor keeps from the capacitors.
    float mix = 0;
    float smooth_coef = 0;

    memory state;
};

std::uint32_t zdsp_bvfd_compressor_get_memory_size();
/// A compressor starts disabled, with every setting 0.
void zdsp_bvfd_compressor_init(zdsp_bvfd_compressor** handle, std::int8_t** running);
void zdsp_bvfd_compressor_init_static(zdsp_bvfd_compressor** handle, std::int8_t** running,
                                      const zdsp_static_parameters_common* common);
/// Also resets.
zdsp_status zdsp_bvfd_compressor_set_rate(zdsp_bvfd_compressor* compressor, float rate);
void zdsp_bvfd_compressor_reset(zdsp_bvfd_compressor* compressor);
inline zdsp_status zdsp_bvfd_compressor_close(zdsp_bvfd_compressor* /*compressor*/) {
    return ZDSP_OK;
}

/// Switching on resets. A null record is ignored.
void zdsp_bvfd_compressor_set_parameters(zdsp_bvfd_compressor* compressor,
                                         const zdsp_bvfd_compressor_parameters* parameters);
void zdsp_bvfd_compressor_get_parameters(zdsp_bvfd_compressor_parameters* parameters,
                                         const zdsp_bvfd_compressor* compressor);
/// The id of the address is the schema's field number.
void zdsp_bvfd_compressor_set_float_param(zdsp_bvfd_compressor* compressor, zdsp_param_address address,
                                          float value);

// All three return 0 while the compressor is disabled.
/// The reduction that a level asks for, as a positive number.
float zdsp_bvfd_compressor_static_reduction(const zdsp_bvfd_compressor* compressor, float level_db);
/// Advances one frame and returns the gain, with the makeup.
float zdsp_bvfd_compressor_smooth(zdsp_bvfd_compressor* compressor, float reduction_db);
/// The two in a row.
float zdsp_bvfd_compressor_process(zdsp_bvfd_compressor* compressor, float level_db);

/// Replaces input levels by the output levels of the static curve.
void zdsp_bvfd_compressor_curve(const zdsp_bvfd_compressor_parameters* parameters, float* levels_db,
                                std::int32_t count);
