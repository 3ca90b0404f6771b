/// Turns a plain struct into a module. The struct derives from `module_base<itself>`, is the first thing
/// its layout takes from the carver, and declares only the operations that it has:
///
///     struct trim_module : zdsp::module_base<trim_module> {
///         static constexpr std::int32_t k_module_id = ...;
///         static constexpr zdsp_param_description k_param_descriptions[] = {{1, "Gain"}, {}};
///         zdsp_status process(zdsp_io_buffer& io);
///         zdsp_status set_param(std::int32_t blob_id, zdsp::blob_view blob);
///         zdsp_status get_param(std::int32_t blob_id, zdsp::blob_writer out) const;
///     };
#pragma once

#include "zdsp/core/blob.h"
#include "zdsp/core/memory_carver.h"
#include "zdsp/core/module.h"

#include <cstdint>
#include <type_traits>

namespace zdsp {

/// The arguments of a prepare call.
struct stream_format {
    std::int32_t num_inputs;
    std::int32_t num_outputs;
    std::int32_t sample_rate;
    std::int32_t num_frames;

    bool is_symmetric() const { return num_inputs == num_outputs; }
    bool is_stereo() const { return num_inputs == 2 && num_outputs == 2; }
};

/// A switch set through set_float_param.
constexpr bool is_on(float value) {
    return value > 0.5f;
}

/// The function table of `Module`: each slot forwards to the member of the same name.
template <class Module>
inline constexpr zdsp_module_ops k_module_ops{
    .prepare =
        [](zdsp_module* self, std::int32_t inputs, std::int32_t outputs, std::int32_t rate,
           std::int32_t frames) {
            return Module::from(self).prepare({inputs, outputs, rate, frames});
        },
    .process = [](zdsp_module* self, zdsp_io_buffer* io) { return Module::from(self).process(*io); },
    .reset =
        [](zdsp_module* self) {
            Module::from(self).reset();
            return ZDSP_OK;
        },
    .close =
        [](zdsp_module* self) {
            Module::from(self).close();
            return ZDSP_OK;
        },
    .set_param =
        [](zdsp_module* self, std::int32_t blob_id, const void* data, std::uint32_t length) {
            return Module::from(self).set_param(blob_id, make_blob_view(data, length));
        },
    .get_param =
        [](zdsp_module* self, std::int32_t blob_id, void* buffer, std::uint32_t capacity,
           std::uint32_t* written) {
            return Module::from(self).get_param(blob_id, blob_writer(buffer, capacity, written));
        },
    .get_info =
        [](zdsp_module* self, zdsp_processing_info* info) {
            *info = Module::from(self).get_info();
            return ZDSP_OK;
        },
    .get_param_descriptions = []() -> const zdsp_param_description* { return Module::k_param_descriptions; },
    .set_float_param = [](zdsp_module* self, zdsp_param_address address,
                          float value) { return Module::from(self).set_float_param(address, value); },
    .get_module_id = []() -> std::int32_t { return Module::k_module_id; },
    .set_probe_callback =
        [](zdsp_module* self, zdsp_probe_callback callback, void* context) {
            Module::from(self).set_probe_callback(callback, context);
            return ZDSP_OK;
        },
};

/// Installs the table and supplies the operations that `Module` leaves out.
template <class Module>
struct module_base : zdsp_module {
    module_base() : zdsp_module{&k_module_ops<Module>} {
        static_assert(!std::is_polymorphic_v<Module>, "the table pointer must be the block's first word");
    }

    /// The module in a block that has been initialised as a `Module`.
    static Module& from(void* memory) { return static_cast<Module&>(*as_module(memory)); }

    static constexpr zdsp_param_description k_param_descriptions[] = {{}};

    zdsp_status prepare(const stream_format& format) {
        return format.is_symmetric() ? ZDSP_OK : ZDSP_ERR_CHANNELS;
    }
    void reset() {}
    void close() {}
    zdsp_processing_info get_info() const { return {}; }
    zdsp_status set_float_param(zdsp_param_address /*address*/, float /*value*/) { return ZDSP_OK; }
    void set_probe_callback(zdsp_probe_callback callback, void* context) {
        zdsp_probe_set(&probe, callback, context);
    }

    zdsp_probe probe;
};

} // namespace zdsp
