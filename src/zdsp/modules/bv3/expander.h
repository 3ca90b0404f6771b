/// A downward expander's gain computer, from frame levels in dB to gains in dB. It closes at a limited
/// speed (the release time is that for 6 dB) and opens with its attack time.
#pragma once

#include "zdsp/core/module.h"
#include "zdsp/modules/bv3/gain_law.h"

#include <expander.nanopb.h>

#include <cstdint>

struct zdsp_bvfd_expander {
    zdsp_bvfd_expander_parameters settings{};
    /// Frames a second; nothing is derived from the settings while it is 0.
    float rate = 0;

    zdsp::bv3::knee_curve curve;
    /// In dB a frame.
    float release_step = 0;
    float attack_coef = 0;

    // In dB above the deepest attenuation, 120 dB, so that a cleared expander fades in.
    float release_track = 0;
    float gain_state = 0;
};

std::uint32_t zdsp_bvfd_expander_get_memory_size();
/// An expander starts disabled, with every setting 0.
void zdsp_bvfd_expander_init(zdsp_bvfd_expander** handle, std::int8_t** running);
void zdsp_bvfd_expander_init_static(zdsp_bvfd_expander** handle, std::int8_t** running,
                                    const zdsp_static_parameters_common* common);
/// Also resets.
zdsp_status zdsp_bvfd_expander_set_rate(zdsp_bvfd_expander* expander, float rate);
void zdsp_bvfd_expander_reset(zdsp_bvfd_expander* expander);
inline zdsp_status zdsp_bvfd_expander_close(zdsp_bvfd_expander* /*expander*/) {
    return ZDSP_OK;
}

/// Switching on resets. A null record is ignored.
void zdsp_bvfd_expander_set_parameters(zdsp_bvfd_expander* expander,
                                       const zdsp_bvfd_expander_parameters* parameters);
void zdsp_bvfd_expander_get_parameters(zdsp_bvfd_expander_parameters* parameters,
                                       const zdsp_bvfd_expander* expander);
/// The id of the address is the schema's field number.
void zdsp_bvfd_expander_set_float_param(zdsp_bvfd_expander* expander, zdsp_param_address address,
                                        float value);

/// Advances one frame and returns the gain; 0 while the expander is disabled.
float zdsp_bvfd_expander_process(zdsp_bvfd_expander* expander, float level_db);

/// Replaces input levels by output levels, as one frame after another of a fresh expander.
void zdsp_bvfd_expander_curve(const zdsp_bvfd_expander_parameters* parameters, float* levels_db,
                              std::int32_t count);
