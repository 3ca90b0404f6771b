/// Shows a test what a processor's module really holds.
#pragma once

#include "modules/base/Processor.h"
#include "zdsp/core/blob.h"

#include <gtest/gtest.h>

namespace zelvo::test {

inline std::string moduleBlob(const zdsp::Processor& processor, int blobId) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(processor.getModuleParam(blobId, bytes));
    return {bytes.begin(), bytes.end()};
}

inline bool isModuleEnabled(const zdsp::Processor& processor, int enableBlobId) {
    return moduleBlob(processor, enableBlobId) != std::string(4, '\0');
}

/// The blob as read by the full protobuf runtime.
template <class Message>
Message moduleState(const zdsp::Processor& processor, int stateBlobId) {
    Message message;
    EXPECT_TRUE(message.ParseFromString(moduleBlob(processor, stateBlobId)));
    return message;
}

/// The same for a schema that has only a nanopb form.
template <class Record>
Record moduleRecord(const zdsp::Processor& processor, int stateBlobId) {
    const auto record = zdsp::decode<Record>(zdsp::Bytes(moduleBlob(processor, stateBlobId)));
    EXPECT_TRUE(record.has_value());
    return record.value_or(Record{});
}

} // namespace zelvo::test
