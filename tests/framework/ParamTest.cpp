/*
 * Tests single parameters, each bound by reference to a variable that the test also reads and
 * writes directly. Hosts see a normalised value from 0 to 1, which setValue converts to the
 * variable's range and getValue converts back. A value from XML takes two steps, staging and
 * committing. The cases fix what happens at the edges: rounding, clamping, values that are not
 * numbers and bounds that move.
 */
#include "framework/TypeParam.h"

#include <gtest/gtest.h>

#include <climits>

namespace PluginParameters {
namespace {

// Stages the text as attribute "x", the name the tests give their parameters, and commits it at
// once. The result is that of the commit.
bool load(Param& param, const char* text) {
    juce::XmlElement element("e");
    element.setAttribute("x", text);
    param.readFromXml(&element, XmlMode::preset);
    return param.commitLoadedValue();
}

TEST(Param, FloatsNormaliseLinearlyOrInDecibels) {
    float linear = 0.0f;
    float amplitude = 1.0f;
    FloatParam linearParam("x", linear, -12.0f, 4.0f);
    LogFloatParam logParam("x", amplitude, 0.001f, 1.0f);
    EXPECT_NEAR(logParam.getMin(), -60.0, 1e-5);

    for (const float asked : {-0.5f, 0.0f, 0.25f, 2.0f / 3, 1.0f, 1.5f}) {
        const double fraction = std::clamp(asked, 0.0f, 1.0f);
        linearParam.setValue(asked);
        logParam.setValue(asked);
        EXPECT_NEAR(linear, -12 + 16 * fraction, 1e-6);
        // The range 0.001 to 1 spans -60 to 0 dB, so 2/3 means -20 dB, an amplitude of 0.1. The
        // same 2/3 puts the linear parameter at -12 + 16 * 2/3 = -1.33.
        EXPECT_NEAR(amplitude, std::pow(10.0, 3 * (fraction - 1)), 1e-6);
        EXPECT_NEAR(linearParam.getValue(), fraction, 1e-6);
        EXPECT_NEAR(logParam.getValue(), fraction, 1e-6);
    }
}

TEST(Param, IntsRoundTiesToEvenAndStayInRange) {
    // Half of 3 is 1.5 and goes to 2, half of 1 is 0.5 and goes to 0. INT_MAX has no exact float,
    // which would round up to 2^31 and overflow an int.
    const struct {
        int maximum;
        float normalised;
        int expected;
    } cases[] = {{3, 0.5f, 2},  {1, 0.5f, 0}, {3, 7.0f, 3},
                 {3, -1.0f, 0}, {3, NAN, 0},  {INT_MAX, 1.0f, INT_MAX}};
    for (const auto& [maximum, normalised, expected] : cases) {
        int value = 1;
        IntParam("x", value, 0, maximum).setValue(normalised);
        EXPECT_EQ(value, expected) << normalised << " of " << maximum;
    }
}

TEST(Param, CreationClampsAFloatButOnlyReadingClampsAnInt) {
    float gain = 5.0f;
    int count = 9;
    FloatParam gainParam("x", gain, 0.0f, 2.0f);
    IntParam countParam("x", count, 0, 4);
    EXPECT_EQ(gainParam.getDefault(), 2.0f);
    EXPECT_EQ(gain, 2.0f);
    EXPECT_EQ(count, 9);
    // Reading is what writes the clamped 4 back into the variable, and 4 of 4 is 1.
    EXPECT_EQ(countParam.getValue(), 1.0f);
    EXPECT_EQ(count, 4);
}

TEST(Param, FloatIgnoresNotANumberAndTinyChanges) {
    float value = 0.5f;
    FloatParam param("x", value, 0.0f, 1.0f);
    EXPECT_TRUE(param.setValue(0.0f));
    // A false result does not mean that nothing was written: the tiny change is stored but not
    // reported, while the NaN is dropped.
    EXPECT_FALSE(param.setValue(1e-7f));
    EXPECT_FALSE(param.setValue(NAN));
    EXPECT_EQ(value, 1e-7f);

    // From text, "nan" falls back to the default, the 0.5 held at creation, and the others are
    // clamped.
    for (const auto& [text, expected] : {std::pair{"nan", 0.5f}, {"inf", 1.0f}, {"-3", 0.0f}}) {
        EXPECT_TRUE(load(param, text));
        EXPECT_EQ(value, expected) << text;
    }
}

TEST(Param, AStagedValueIsCommittedOnce) {
    int value = 0;
    IntParam param("x", value, 0, 9);
    EXPECT_TRUE(load(param, "5"));
    value = 7;
    // The first commit used up the staged 5; a second must not overwrite the 7 written since.
    EXPECT_FALSE(param.commitLoadedValue());
    EXPECT_EQ(value, 7);
}

TEST(Param, MovingABoundTakesTheValueAlongButNeverPassesTheDefault) {
    float value = 5.0f;
    FloatParam param("x", value, 0.0f, 10.0f);
    // The default is 5, so a minimum of 6 or a maximum of 4 would exclude it, and both are
    // refused.
    param.setMin(6.0f, false);
    param.setMax(4.0f, false);
    EXPECT_EQ(std::pair(param.getMin(), param.getMax()), std::pair(0.0, 10.0));

    value = 9.0f;
    param.setMax(8.0f, false);
    EXPECT_EQ(value, 8.0f);
    value = 1.0f;
    param.setMin(2.0f, false);
    EXPECT_EQ(value, 2.0f);
    // The range is now 2 to 8, so half of it is 2 + 0.5 * 6 = 5.
    param.setValue(0.5f);
    EXPECT_EQ(value, 5.0f);
}

} // namespace
} // namespace PluginParameters
