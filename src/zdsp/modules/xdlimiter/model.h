/// The excursion model: two filters that turn the low band into the cone's predicted excursion. Its
/// inverse turns an excursion back into the signal that would cause it. One channel, at half the rate.
#pragma once

#include "zdsp/core/iir_bank.h"

#include <zdsp_xdlimiter.nanopb.h>

#include <cstdint>

struct zdsp_xdlimiter_model {
    zdsp_iir_bank* bank;
};

std::uint32_t zdsp_xdlimiter_model_get_memory_size();
void zdsp_xdlimiter_model_init(zdsp_xdlimiter_model** handle, std::int8_t** running);
void zdsp_xdlimiter_model_set_rate(zdsp_xdlimiter_model* model, std::int32_t rate);
void zdsp_xdlimiter_model_set_filters(zdsp_xdlimiter_model* model,
                                      const zdsp_xdlimiter_excursion_model* filters);

// Both start the destination from rest.
void zdsp_xdlimiter_model_copy(zdsp_xdlimiter_model* destination, const zdsp_xdlimiter_model* source);
void zdsp_xdlimiter_model_copy_inverse(zdsp_xdlimiter_model* destination, const zdsp_xdlimiter_model* source);

void zdsp_xdlimiter_model_clear(zdsp_xdlimiter_model* model);
/// In place. The inverse of a low- or high-pass model can overflow: the filter then starts again from
/// rest, and the result is false to say that the samples are unusable.
bool zdsp_xdlimiter_model_process(zdsp_xdlimiter_model* model, float* samples, std::int32_t count);
