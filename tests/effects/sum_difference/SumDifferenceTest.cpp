/*
 * Plays two channels of fixed noise through a host with this one effect and compares the output
 * exactly, once for the sum and difference and once for streams that must pass unchanged.
 */
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

const Channels kInput{noise(100, 1.0, 1), noise(100, 1.0, 2)};

TEST(SumDifference, ScalesSumAndDifferenceByFourDigitsOfRootHalf) {
    TestHost host({.types = {"SumDifference"}});
    host.prepare();
    Channels expected(2);
    for (size_t i = 0; i < kInput[0].size(); ++i) {
        expected[0].push_back((kInput[0][i] + kInput[1][i]) * 0.7071f);
        expected[1].push_back((kInput[0][i] - kInput[1][i]) * 0.7071f);
    }
    EXPECT_EQ(host.render(kInput), expected);
}

TEST(SumDifference, LeavesOtherLayoutsAndABypassedStreamAlone) {
    TestHost host({.types = {"SumDifference"}});
    host.prepare(48000, 3);
    // Three channels go in and two come out, the first two as they were; the third is dropped, not
    // mixed in.
    EXPECT_EQ(host.render({kInput[0], kInput[1], kInput[0]}), kInput);

    host.prepare(48000, 2);
    Zelvo_setEnable(host.handle(), 0);
    EXPECT_EQ(host.render(kInput), kInput);
}

} // namespace
