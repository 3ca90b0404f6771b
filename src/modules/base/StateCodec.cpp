/*
 * Converts between records or messages and protobuf bytes, with nanopb for encoding and the full
 * protobuf library for parsing and for names.
 */
#include "modules/base/StateCodec.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <pb_encode.h>

namespace zdsp {

std::optional<std::string> encodeRecord(const pb_msgdesc_t* fields, const void* record) {
    size_t size = 0;
    // A first pass only measures, so the buffer fits exactly. A record with nothing to write gives
    // an empty string, which is a success and differs from `nullopt`.
    if (!pb_get_encoded_size(&size, fields, record))
        return std::nullopt;
    std::string bytes(size, '\0');
    pb_ostream_t stream = pb_ostream_from_buffer(reinterpret_cast<pb_byte_t*>(bytes.data()), size);
    if (!pb_encode(&stream, fields, record))
        return std::nullopt;
    return bytes;
}

std::string packageNameOf(const google::protobuf::Message& prototype) {
    return prototype.GetDescriptor()->file()->package();
}

std::unique_ptr<google::protobuf::Message> parseMessage(const google::protobuf::Message& prototype,
                                                        const std::string& bytes) {
    // `New` hands over ownership of an empty message of the prototype's concrete type, so no
    // generated class is needed here.
    std::unique_ptr<google::protobuf::Message> message(prototype.New());
    return message->ParseFromString(bytes) ? std::move(message) : nullptr;
}

} // namespace zdsp
