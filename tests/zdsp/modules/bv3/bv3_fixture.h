/// A Brontavox 3 module whose state is written as text and read with the full protobuf runtime.
#pragma once

#include "tests/zdsp/modules/test_module.h"
#include "zdsp/modules/bv3/bv3.h"

#include <google/protobuf/text_format.h>
#include <zdsp_bv3.pb.h>

namespace zdsp::test {

inline std::string bv3_state_bytes(const std::string& text) {
    bv3::state message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message.SerializeAsString();
}

/// Starts enabled, with both filters off, at 48000 Hz.
class test_bv3 : public test_module {
public:
    explicit test_bv3(const std::string& text = {}) : test_module(zdsp_bv3_get_memory_size(), zdsp_bv3_init) {
        EXPECT_EQ(set_blob(bv3::k_enable_blob, word(1)), ZDSP_OK);
        EXPECT_EQ(set("pre_filter {} post_filter {}"), ZDSP_OK);
        EXPECT_EQ(set(text), ZDSP_OK);
        EXPECT_EQ(prepare(), ZDSP_OK);
    }

    zdsp_status set(const std::string& text) { return set_blob(bv3::k_state_blob, bv3_state_bytes(text)); }

    bv3::state state() {
        bv3::state message;
        EXPECT_TRUE(message.ParseFromString(blob(bv3::k_state_blob)));
        return message;
    }
};

} // namespace zdsp::test
