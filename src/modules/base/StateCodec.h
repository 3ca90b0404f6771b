/// The parts of state exchange that are the same for every schema, and need the encoders' own headers.
#pragma once

#include "modules/base/Presetable.h"

#include <pb.h>

#include <optional>

namespace zdsp {

/// The wire form of a nanopb record; nothing when it cannot be encoded.
std::optional<std::string> encodeRecord(const pb_msgdesc_t* fields, const void* record);

std::string packageNameOf(const google::protobuf::Message& prototype);

/// A new message of the prototype's type; null when the bytes do not parse.
std::unique_ptr<google::protobuf::Message> parseMessage(const google::protobuf::Message& prototype,
                                                        const std::string& bytes);

} // namespace zdsp
