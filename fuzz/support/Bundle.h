/// A fuzzer's input as several named parts, each opened by a line "@@name". No part states its length,
/// so one survives a mutation that moves its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::fuzz {

struct Bundle {
    struct Item {
        std::string name;
        std::string content;
    };

    static Bundle fromBytes(std::string_view bytes);
    std::string toBytes() const;

    /// What stands before the first item.
    std::string head;
    std::vector<Item> items;
};

inline std::string_view asText(const std::uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace zelvo::fuzz
