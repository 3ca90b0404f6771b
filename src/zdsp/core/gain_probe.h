/// Connects a dynamics processor's gains to one of its module's probes.
#pragma once

#include "zdsp/core/dynamics.h"
#include "zdsp/core/probe.h"

namespace zdsp {

/// Call after every change of `hook`. The gains are emitted just before they are applied.
template <std::int32_t ProbeId>
void forward_gains_to_probe(zdsp_dynamics* dynamics, zdsp_probe& hook) {
    const zdsp_dynamics_gain_callback forward = [](float**, std::int32_t, std::int32_t, const float* gains,
                                                   std::int32_t num_gains, std::int32_t before,
                                                   void* context) {
        if (before != 0)
            zdsp_probe_emit_mono(static_cast<zdsp_probe*>(context), ProbeId, gains, num_gains);
    };
    zdsp_dynamics_set_probe_callback(dynamics, hook.callback != nullptr ? forward : nullptr, &hook);
}

} // namespace zdsp
