/*
 * Applies sum/difference gains to the audio in place, steered by a single balance. The balance
 * arrives either in the state blob or as a float parameter, and both routes end in
 * `set_float_param`, which derives the gains that `process` uses. It is kept only inside those
 * gains, so the state blob reads back float changes too. The free functions measure and lay out
 * the record in memory that the caller provides.
 */
#include "zdsp/modules/monofader/monofader.h"

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/sumdiff.h"

#include <zdsp.nanopb.h>
#include <zdsp_monofader.nanopb.h>

namespace zdsp::monofader {
namespace {

// The largest encoding of the state must fit the limit that `set_param` and `get_param` share.
static_assert(zdsp_monofader_state_size <= k_max_state_bytes);

struct monofader_module : module_base<monofader_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_sumdiff;
    static constexpr zdsp_param_description k_param_descriptions[] = {{k_param_balance, "Sum/diff balance"},
                                                                      {}};

    static zdsp_status prepare(const stream_format& format) {
        return format.is_symmetric() && format.num_inputs >= 2 ? ZDSP_OK : ZDSP_ERR_CHANNELS;
    }

    // The audio stays untouched while the module is disabled, and also at a balance of exactly 0,
    // where the mixing is skipped.
    zdsp_status process(zdsp_io_buffer& io) const {
        if (enabled != 0 && gains.balance != 0.0f)
            zdsp_sumdiff_process(&gains, io.channels, io.channels, io.num_frames);
        return ZDSP_OK;
    }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        // An oversized blob is refused before decoding, with a different status from one that
        // fails to decode.
        if (blob.size() > k_max_state_bytes)
            return ZDSP_ERR_CHANNELS;
        const auto state = decode<zdsp_monofader_state>(blob);
        return state ? set_float_param(k_param_balance, state->balance) : ZDSP_ERR_CODEC;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CHANNELS);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        return out.encode(zdsp_monofader_state{gains.balance}, k_max_state_bytes);
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        if (address != k_param_balance)
            return ZDSP_ERR_UNKNOWN_PARAM;
        zdsp_sumdiff_set_balance(&gains, value);
        return ZDSP_OK;
    }

    std::int32_t enabled = 0;
    zdsp_sumdiff_gains gains;
};

} // namespace
} // namespace zdsp::monofader

std::uint32_t zdsp_monofader_get_memory_size() {
    return zdsp::record_size<zdsp::monofader::monofader_module>();
}

zdsp_status zdsp_monofader_init(void* memory) {
    zdsp::memory_carver(memory).take<zdsp::monofader::monofader_module>();
    return ZDSP_OK;
}

zdsp_status zdsp_monofader_init_static(void* memory, const zdsp_static_parameters_common* /*common*/,
                                       const void* /*blob*/, std::uint32_t /*length*/) {
    return zdsp_monofader_init(memory);
}
