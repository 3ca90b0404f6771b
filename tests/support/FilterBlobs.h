/// The filter files of the zdsp modules, written field by field in protobuf's wire format.
#pragma once

#include "tests/support/Signals.h"

#include <cstdint>
#include <string>

namespace zelvo::test::wire {

inline std::string varint(std::uint64_t value) {
    std::string bytes;
    for (; value >= 128; value >>= 7)
        bytes += static_cast<char>(value | 128);
    return bytes += static_cast<char>(value);
}

inline std::string integer(int field, std::int64_t value) {
    return varint(field << 3) + varint(value);
}

inline std::string real(int field, float value) {
    return varint(field << 3 | 5).append(reinterpret_cast<const char*>(&value), sizeof value);
}

inline std::string nested(int field, const std::string& content) {
    return varint(field << 3 | 2) + varint(content.size()) + content;
}

inline std::string floats(int field, Samples values) {
    return nested(field, {reinterpret_cast<const char*>(values.data()), values.size_bytes()});
}

/// A MIMO preset for one rate. Two of them joined are one for both rates.
inline std::string mimoPreset(const Channels& filters, int latency = 0, int rate = 48000, int inputs = 2,
                              int outputs = 2) {
    std::string entry = integer(1, rate) + integer(2, latency);
    for (const Signal& taps : filters)
        entry += nested(3, floats(1, taps));
    return integer(2, outputs) + integer(3, inputs) + nested(4, entry);
}

/// Delays each side by `latency`, and says so.
inline std::string diagonalPreset(float gain, int latency = 0) {
    const Signal straight = impulse(latency + 1, latency, gain);
    const Signal across(straight.size());
    return mimoPreset({straight, across, across, straight}, latency);
}

inline std::string sonvaleFilter(const Signal& taps, int latency = 0, int rate = 48000,
                                 const std::string& sections = {}) {
    return nested(5, integer(1, rate) + integer(3, latency) + floats(5, taps) + sections);
}

/// A sonvale filter set is its channels, joined.
inline std::string sonvaleChannel(const std::string& filters) {
    return nested(4, filters);
}

} // namespace zelvo::test::wire
