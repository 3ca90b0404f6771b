/*
 * Wraps the core FIR filter in a record that holds its taps and history, so the caller's taps need
 * not outlive the call. Init places the record in the caller's memory and then goes through the
 * same tap-setting path as a later change. The filter points into its own record, so the record
 * must not be copied or moved.
 */
#include "zdsp/modules/bv3/band_fir.h"

#include "zdsp/core/memory_carver.h"

#include <algorithm>

std::uint32_t zdsp_band_fir_get_memory_size() {
    return zdsp::record_size<zdsp_band_fir>();
}

void zdsp_band_fir_init(zdsp_band_fir** handle, const float* taps, std::int32_t count, std::int32_t latency,
                        std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_band_fir>(running);
    zdsp_band_fir_set_taps(*handle, taps, count, latency);
}

void zdsp_band_fir_set_taps(zdsp_band_fir* fir, const float* taps, std::int32_t count, std::int32_t latency) {
    // A negative count becomes 0, and of a response longer than 512 only the first 512 taps are
    // kept.
    count = std::clamp(count, 0, zdsp_band_fir::k_max_taps);
    // Taps a, b, c are stored as c, b, a.
    std::reverse_copy(taps, taps + count, fir->reversed_taps.begin());
    zdsp_fir_taps_init(&fir->filter, count, fir->reversed_taps.data(), fir->history.data(),
                       zdsp_band_fir::k_max_block);
    fir->latency = latency;
}

void zdsp_band_fir_reset(zdsp_band_fir* fir) {
    // Fills the array in place, so the filter's pointer to it stays valid; taps and latency are
    // kept.
    fir->history.fill(0.0f);
}

void zdsp_band_fir_process(zdsp_band_fir* fir, const float* input, float* output, std::int32_t count) {
    zdsp_fir_taps_process(&fir->filter, input, output, count);
}

std::int32_t zdsp_band_fir_get_latency(const zdsp_band_fir* fir) {
    // This is the figure given with the taps, not one worked out from them.
    return fir->latency;
}
