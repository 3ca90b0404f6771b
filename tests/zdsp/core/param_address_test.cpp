/*
 * Packs a parameter id and up to four indexes into one 32-bit word and takes the indexes out again
 * by popping.
 */
#include "zdsp/core/param_address.h"

#include <gtest/gtest.h>

namespace {

TEST(ParamAddress, PacksAtMostFourIndexesAboveTheId) {
    const std::uint32_t indexes[] = {3, 2, 0, 63, 9};
    EXPECT_EQ(zdsp_param_address_make(5, nullptr, 0), 5U);
    // The id fills the low 8 bits and each index the next 6: 5 + (3 << 8) + (2 << 14) = 33541.
    EXPECT_EQ(zdsp_param_address_make(5, indexes, 2), 33541U);
    EXPECT_EQ(zdsp_param_address_make(5, indexes, 5), 0xFC000000U + 33541U);
}

TEST(ParamAddress, PoppingYieldsEachIndexInTurnAndKeepsTheId) {
    const std::uint32_t indexes[] = {63, 1, 42, 63};
    zdsp_param_address address = zdsp_param_address_make(130, indexes, 4);
    for (const std::uint32_t index : indexes) {
        EXPECT_EQ(zdsp_param_address_id(address), 130U);
        EXPECT_EQ(zdsp_param_address_index(address), index);
        address = zdsp_param_address_pop_index(address);
    }
    EXPECT_EQ(address, 130U);
}

} // namespace
