/// What a caller sees of a module: one block of memory, with malloc's alignment, that starts with a
/// pointer to its table of operations. A module has no lock; its caller runs one operation at a time.
///
/// The order of calls: size query, init, set_probe_callback, prepare, reset, then process with parameter
/// operations in between, set_probe_callback(null), close, free.
#pragma once

#include "zdsp/core/io_buffer.h"
#include "zdsp/core/param_address.h"
#include "zdsp/core/probe.h"
#include "zdsp/core/status.h"

#include <cstdint>

/// What a module's memory is laid out for, fixed for the life of the block.
struct zdsp_static_parameters_common {
    std::int32_t num_input_channels;
    std::int32_t num_output_channels;
    /// The longest process call.
    std::int32_t max_frames;

    bool operator==(const zdsp_static_parameters_common&) const = default;
};

/// One kind of latency, in samples at the prepared rate.
struct zdsp_latency_stats {
    std::int32_t channel[2];
    std::int32_t min;
    std::int32_t max;
    std::int32_t mean;
};

/// The module's latency is the sum of the two means.
struct zdsp_processing_info {
    /// Lookahead, block buffering and analysis delay.
    zdsp_latency_stats latency;
    bool filter_latency_per_channel;
    /// The delay contained in loaded filter coefficients.
    zdsp_latency_stats filter_latency;
};

/// A row of a module's table of float parameters, which ends with the row {0, nullptr}.
struct zdsp_param_description {
    std::int32_t id;
    const char* name;
};

struct zdsp_module;

/// One constant table for each kind of module; every slot is filled.
struct zdsp_module_ops {
    zdsp_status (*prepare)(zdsp_module* module, std::int32_t num_inputs, std::int32_t num_outputs,
                           std::int32_t sample_rate, std::int32_t num_frames);
    zdsp_status (*process)(zdsp_module* module, zdsp_io_buffer* io);
    /// Clears the audio state and keeps the parameters.
    zdsp_status (*reset)(zdsp_module* module);
    /// Releases what the module holds outside its block.
    zdsp_status (*close)(zdsp_module* module);
    zdsp_status (*set_param)(zdsp_module* module, std::int32_t blob_id, const void* data,
                             std::uint32_t length);
    /// Writes `*written` only on success.
    zdsp_status (*get_param)(zdsp_module* module, std::int32_t blob_id, void* buffer, std::uint32_t capacity,
                             std::uint32_t* written);
    /// All zero while the module is disabled.
    zdsp_status (*get_info)(zdsp_module* module, zdsp_processing_info* info);
    const zdsp_param_description* (*get_param_descriptions)();
    zdsp_status (*set_float_param)(zdsp_module* module, zdsp_param_address address, float value);
    /// A value of the schema's `ModuleId`.
    std::int32_t (*get_module_id)();
    zdsp_status (*set_probe_callback)(zdsp_module* module, zdsp_probe_callback callback, void* context);
};

/// The head of every module's block.
struct zdsp_module {
    const zdsp_module_ops* ops;
};

namespace zdsp {

inline constexpr zdsp_static_parameters_common k_builtin_static_parameters{2, 2, 256};

/// The module that an init function has set up in `memory`.
inline zdsp_module* as_module(void* memory) {
    return static_cast<zdsp_module*>(memory);
}

/// Derives the minimum, maximum and truncated mean from the first `num_channels` entries (at most two).
void update_latency_stats(zdsp_latency_stats& stats, std::int32_t num_channels);

/// The statistics of `num_channels` channels that all have the same latency.
zdsp_latency_stats uniform_latency(std::int32_t samples, std::int32_t num_channels);

} // namespace zdsp
