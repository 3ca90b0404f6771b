/*
 * Builds and runs a real FFT on caller memory. One carving function serves both the size query,
 * which only measures, and init, which places, so the two agree on the layout. The transforms then
 * use the plan made at init, until close frees it.
 */
#include "zdsp/core/rfft.h"

#include "zdsp/core/memory_carver.h"

#include <cstdlib>
#include <utility>

zdsp_rfft* zdsp::carve_rfft(memory_carver& carver, int size) {
    auto* self = carver.take<zdsp_rfft>();
    // A measuring pass ends before the plan is made, as it has no record to fill and nothing would
    // free the plan.
    if (!carver.placing())
        return nullptr;
    self->size = size;
    self->plan = zdsp_fft_alloc_r2c(size);
    return self->plan != nullptr ? self : nullptr;
}

std::uint32_t zdsp_rfft_get_memory_size(int size, int /*direction*/, int /*flag*/) {
    return zdsp::measure(zdsp::carve_rfft, size);
}

std::uint32_t zdsp_rfft_get_alignment(int /*size*/) {
    return zdsp::memory_carver::k_alignment;
}

zdsp_status zdsp_rfft_init(zdsp_rfft** handle, int size, int direction, int flag, void* memory) {
    zdsp::memory_carver carver(memory);
    zdsp_rfft* self = zdsp::carve_rfft(carver, size);
    if (self == nullptr)
        return ZDSP_ERR_CHANNELS;
    self->direction = direction;
    self->flag = flag;
    *handle = self;
    return ZDSP_OK;
}

zdsp_status zdsp_rfft_forward(zdsp_rfft* self, const float* input, zdsp_complex* output, int /*size*/) {
    zdsp_fft_r2c(output, input, self->plan);
    return ZDSP_OK;
}

zdsp_status zdsp_rfft_inverse(zdsp_rfft* self, const zdsp_complex* input, float* output, int /*size*/) {
    zdsp_fft_c2r(output, input, self->plan);
    return ZDSP_OK;
}

zdsp_status zdsp_rfft_close(zdsp_rfft* self) {
    // Leaves a null plan behind, so closing twice frees nothing twice.
    std::free(std::exchange(self->plan, nullptr));
    return ZDSP_OK;
}
