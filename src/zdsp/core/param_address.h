/// Names one float parameter of a module in a 32-bit word: an 8-bit id, then four 6-bit indexes, each an
/// array element or the field number of an enclosing structure. A setter reads the first index, pops it
/// and hands the rest to the structure that it names.
#pragma once

#include <cstdint>

using zdsp_param_address = std::uint32_t;

namespace zdsp {

inline constexpr int k_address_id_bits = 8;
inline constexpr int k_address_index_bits = 6;
inline constexpr int k_address_max_indexes = 4;
inline constexpr std::uint32_t k_address_id_mask = (1U << k_address_id_bits) - 1;
inline constexpr std::uint32_t k_address_index_mask = (1U << k_address_index_bits) - 1;

} // namespace zdsp

constexpr std::uint32_t zdsp_param_address_id(zdsp_param_address address) {
    return address & zdsp::k_address_id_mask;
}

/// The first index; 0 in a plain address.
constexpr std::uint32_t zdsp_param_address_index(zdsp_param_address address) {
    return (address >> zdsp::k_address_id_bits) & zdsp::k_address_index_mask;
}

/// Drops the first index and moves the others down.
constexpr zdsp_param_address zdsp_param_address_pop_index(zdsp_param_address address) {
    return zdsp_param_address_id(address) |
           ((address >> zdsp::k_address_index_bits) & ~zdsp::k_address_id_mask);
}

/// Only the first four indexes count. Nothing is masked: ids of 256 and more exist, and their modules
/// compare the address whole.
constexpr zdsp_param_address zdsp_param_address_make(std::uint32_t id, const std::uint32_t* indexes,
                                                     std::int32_t count) {
    zdsp_param_address address = id;
    for (int k = 0; k < count && k < zdsp::k_address_max_indexes; ++k)
        address |= indexes[k] << (zdsp::k_address_id_bits + k * zdsp::k_address_index_bits);
    return address;
}
