/// Probes hand a module's internal signals to an observer, on the thread that processes. Without an
/// observer an emission costs one null test and reads none of its data.
#pragma once

#include "zdsp/core/io_buffer.h"

#include <cstdint>

/// An emitted signal. It and all it points to are valid only during the callback.
struct zdsp_probe_buffer {
    const void* const* channels;
    std::uint16_t num_channels;
    /// 4 bytes a sample, 8 a complex value.
    std::uint16_t bytes_per_channel;
};

using zdsp_probe_callback = void (*)(std::int32_t probe_id, const zdsp_probe_buffer* buffer, void* context);

struct zdsp_probe {
    zdsp_probe_callback callback = nullptr;
    void* context = nullptr;
};

inline void zdsp_probe_set(zdsp_probe* hook, zdsp_probe_callback callback, void* context) {
    *hook = {callback, context};
}

inline void zdsp_probe_clear(zdsp_probe* hook) {
    *hook = {};
}

namespace zdsp::detail {

inline void emit_probe(const zdsp_probe& hook, std::int32_t probe_id, const void* channel_pointers,
                       std::int32_t num_channels, std::int32_t bytes_per_channel) {
    if (hook.callback == nullptr)
        return;
    const zdsp_probe_buffer buffer{static_cast<const void* const*>(channel_pointers),
                                   static_cast<std::uint16_t>(num_channels),
                                   static_cast<std::uint16_t>(bytes_per_channel)};
    hook.callback(probe_id, &buffer, hook.context);
}

} // namespace zdsp::detail

inline void zdsp_probe_emit_channels(const zdsp_probe* hook, std::int32_t probe_id,
                                     const float* const* channels, std::int32_t num_channels,
                                     std::int32_t num_elements) {
    zdsp::detail::emit_probe(*hook, probe_id, channels, num_channels, num_elements * 4);
}

/// `Element` is the caller's complex type, or float for interleaved real and imaginary parts.
template <class Element>
void zdsp_probe_emit_complex_channels(const zdsp_probe* hook, std::int32_t probe_id, Element* const* channels,
                                      std::int32_t num_channels, std::int32_t num_complex_elements) {
    zdsp::detail::emit_probe(*hook, probe_id, channels, num_channels, num_complex_elements * 8);
}

inline void zdsp_probe_emit_io(const zdsp_probe* hook, std::int32_t probe_id, const zdsp_io_buffer* io) {
    if (hook->callback != nullptr)
        zdsp_probe_emit_channels(hook, probe_id, io->channels, io->num_channels, io->num_frames);
}

inline void zdsp_probe_emit_mono(const zdsp_probe* hook, std::int32_t probe_id, const float* samples,
                                 std::int32_t num_elements) {
    zdsp_probe_emit_channels(hook, probe_id, &samples, 1, num_elements);
}

/// One float or one 32-bit integer, as one channel of one element.
template <class Value>
void zdsp_probe_emit_scalar(const zdsp_probe* hook, std::int32_t probe_id, Value value) {
    static_assert(sizeof(Value) == 4);
    const void* channel = &value;
    zdsp::detail::emit_probe(*hook, probe_id, &channel, 1, sizeof(Value));
}
