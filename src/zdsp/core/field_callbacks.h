/// Decodes messages whose lists have no capacity in their schema, one element at a time, without allocating.
#pragma once

#include <pb_decode.h>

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

/// The reader of a repeated float field, packed or not. Without a destination it only counts.
struct float_list_reader {
    float* destination;
    std::int32_t capacity;
    std::int32_t count = 0;

    bool operator()(pb_istream_t& stream) {
        const std::size_t arriving = stream.bytes_left / sizeof(float);
        if (stream.bytes_left % sizeof(float) != 0 || arriving > static_cast<std::size_t>(capacity - count))
            return false;
        auto* bytes = destination != nullptr ? reinterpret_cast<pb_byte_t*>(destination + count) : nullptr;
        count += static_cast<std::int32_t>(arriving);
        return pb_read(&stream, bytes, stream.bytes_left);
    }
};

} // namespace zdsp
