/*
 * Stores an enable switch that can be written and read back as a blob, while `process` returns
 * without touching the buffer, whatever the switch holds.
 */
#include "zdsp/modules/noise/noise.h"

#include "zdsp/core/module_base.h"

#include <zdsp.nanopb.h>

namespace zdsp::noise {
namespace {

struct noise_module : module_base<noise_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_noise;

    static zdsp_status process(zdsp_io_buffer&) { return ZDSP_OK; }

    // Only the enable blob is known here; another id leaves the switch as it was.
    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        return blob_id == k_enable_blob ? read_enable(blob, enabled, ZDSP_ERR_CHANNELS)
                                        : ZDSP_ERR_UNKNOWN_PARAM;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        return blob_id == k_enable_blob ? out.write_word(enabled, ZDSP_ERR_BUFFER_TOO_SMALL)
                                        : ZDSP_ERR_UNKNOWN_PARAM;
    }

    bool enabled = false;
};

} // namespace
} // namespace zdsp::noise

std::uint32_t zdsp_noise_get_memory_size() {
    return zdsp::record_size<zdsp::noise::noise_module>();
}

zdsp_status zdsp_noise_init(void* memory) {
    // The caller's memory must hold at least the size that the function above reports.
    zdsp::memory_carver(memory).take<zdsp::noise::noise_module>();
    return ZDSP_OK;
}
