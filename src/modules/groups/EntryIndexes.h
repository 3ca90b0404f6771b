/// Repeated fields whose entries each name the slot that they are for.
#pragma once

#include <bitset>
#include <cstddef>

namespace zdsp {

/// What a group throws, as a `std::logic_error`, when `completeIndexes` fails in its constructor.
inline constexpr const char* kIndexInUse = "protobuf index already in use";

/// Fills the field up: the entries beyond `count` get the lowest indexes still free, and keep all else.
/// False, with nothing changed, for an index that is out of range or used twice.
template <class Entry, std::size_t kCapacity, class Count, class Index>
bool completeIndexes(Entry (&entries)[kCapacity], Count& count, Index Entry::*indexField) {
    std::bitset<kCapacity> used;
    for (std::size_t position = 0; position < kCapacity; ++position) {
        Index& index = entries[position].*indexField;
        if (position >= static_cast<std::size_t>(count))
            for (index = 0; used[index];)
                ++index;
        if (static_cast<std::size_t>(index) >= kCapacity || used[index])
            return false;
        used.set(index);
    }
    count = kCapacity;
    return true;
}

} // namespace zdsp
