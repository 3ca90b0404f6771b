/// Decodes messages whose lists have no capacity in their schema, one element at a time, without allocating.
#pragma once

#include "zdsp/core/filter_bounds.h"

#include <pb_decode.h>

#include <algorithm>
#include <cstdint>

namespace zdsp {

/// Outside data is decoded twice: a pass that stores nothing proves that the storing one cannot fail.
enum class decode_pass { validate, store };

/// Has `reader(pb_istream_t&)`, which must outlive the decoding, called for each occurrence of a field.
template <class Reader>
pb_callback_t field_callback(Reader& reader) {
    pb_callback_t callback{};
    callback.funcs.decode = [](pb_istream_t* stream, const pb_field_t*, void** context) -> bool {
        return (*static_cast<Reader*>(*context))(*stream);
    };
    callback.arg = &reader;
    return callback;
}

template <class Message>
bool read_message(pb_istream_t& stream, Message& message) {
    return pb_decode(&stream, nanopb::MessageDescriptor<Message>::fields(), &message);
}

/// The reader of a repeated float field, packed or not. Without a destination it stores nothing, yet still
/// sums the values' magnitudes, so that a validating pass can judge a filter before it is kept.
struct float_list_reader {
    float* destination;
    std::int32_t capacity;
    std::int32_t count = 0;
    /// Sum |value| of what has been read: see filter_bounds.h.
    double absolute_sum = 0.0;

    bool operator()(pb_istream_t& stream) {
        const std::size_t arriving = stream.bytes_left / sizeof(float);
        if (stream.bytes_left % sizeof(float) != 0 || arriving > static_cast<std::size_t>(capacity - count))
            return false;
        constexpr std::size_t k_scratch_values = 16;
        float scratch[k_scratch_values];
        for (std::size_t done = 0; done < arriving;) {
            float* values = destination != nullptr ? destination + count + done : scratch;
            const std::size_t chunk =
                destination != nullptr ? arriving : std::min(arriving - done, k_scratch_values);
            if (!pb_read(&stream, reinterpret_cast<pb_byte_t*>(values), chunk * sizeof(float)))
                return false;
            absolute_sum += zdsp::absolute_sum({values, chunk});
            done += chunk;
        }
        count += static_cast<std::int32_t>(arriving);
        return true;
    }
};

} // namespace zdsp
