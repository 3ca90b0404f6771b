/*
 * Checks a table that maps numeric ids to the parameters of a sample processor and writes plain
 * values through it. A value comes in the parameter's own unit, not as 0 to 1, is clamped to the
 * range and sets off the processor's change hook. Ids that were not registered are reported by a
 * false result, and unsuitable parameters are refused with an exception at registration.
 */
#include "framework/ModuleParameterMap.h"

#include "tests/framework/SampleTree.h"

#include <gtest/gtest.h>

namespace zelvo::test {
namespace {

TEST(ModuleParameterMap, AppliesValuesInTheParametersOwnUnits) {
    SampleTree tree;
    ModuleParameterMap map;
    for (const int index : {SampleTree::kOn, SampleTree::kGain, SampleTree::kLevel, SampleTree::kStateOnly})
        map.addParam(index, tree.checkedParam(index));
    const auto apply = [&](int id, float value) { return map.applyValue({id, ""}, value); };

    EXPECT_TRUE(apply(SampleTree::kGain, 20.0f));
    EXPECT_EQ(tree.gainDb, 12.0f);
    EXPECT_EQ(tree.events, Events{"root 2 from 2"});
    // A level is given in decibels but stored as an amplitude: 10^(-20/20) = 0.1.
    apply(SampleTree::kLevel, -20.0f);
    EXPECT_NEAR(tree.level, 0.1, 1e-6);
    // Here 2.5 rounds up to 3, and 1e20 must be clamped to the maximum of 4 without overflowing an
    // int.
    for (const auto& [value, expected] : {std::pair{2.5f, 3}, {-0.5f, 0}, {1.4f, 1}, {1e20f, 4}}) {
        apply(SampleTree::kStateOnly, value);
        EXPECT_EQ(tree.stateOnly, expected) << value;
    }
    for (const float value : {0.51f, 0.5f}) {
        apply(SampleTree::kOn, value);
        EXPECT_EQ(tree.on, value > 0.5f);
    }
    EXPECT_FALSE(apply(SampleTree::kMode, 1.0f));
}

TEST(ModuleParameterMap, ListsEveryRegistrationAndRefusesOtherTypes) {
    SampleTree tree;
    ModuleParameterMap map;
    map.addParam(7, &paramAt(tree, "gain"), "Gain");
    map.addParam(7, &paramAt(tree, "band/freq"));
    EXPECT_THROW(map.addParam(8, &paramAt(tree, "path")), std::runtime_error);
    EXPECT_THROW(map.addParam(8, &paramAt(tree, "mode")), std::runtime_error);
    EXPECT_THROW(map.addParam(8, nullptr), std::runtime_error);

    const auto& records = map.getParams();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(std::tie(records[0].name, records[0].minimum, records[1].name),
              std::tuple("Gain", -12.0f, "freq"));
    // Both records have id 7 and the later registration wins, so 500 reaches the frequency
    // although the Gain record is passed.
    map.applyValue(records[0], 500.0f);
    EXPECT_EQ(std::pair(tree.gainDb, tree.low.frequencyHz), std::pair(0.0f, 500.0f));
}

} // namespace
} // namespace zelvo::test
