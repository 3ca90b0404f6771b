/*
 * Checks how the two processor types that take a mimoFilterPath treat a filter whose output could
 * overflow: they refuse it, log its name and go on playing. The fixture builds a prepared host
 * that holds both a sound and a bad asset, and the tests differ in which of them the first preset
 * names. The suite runs once for each type, with PATH in the preset text replaced by the asset's
 * name.
 */
#include "tests/support/FilterBlobs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo::test {
namespace {

constexpr size_t kBlock = TestHost::kEngineBlock;

/// The same processor of each type with a sound filter, "good", and one that could not stay finite, "bad".
struct Owner {
    const char* type;
    const char* preset;
};

class MimoFilterAsset : public testing::TestWithParam<Owner> {
protected:
    TestHost host(const std::string& path, const Signal& badTaps) const {
        const Signal half{0.5f};
        const Signal none{0.0f};
        const Channels bad{badTaps, none, none, badTaps};
        TestHost made(
            {.types = {GetParam().type},
             .preset = juce::String(GetParam().preset).replace("PATH", path).toStdString(),
             .assets = {{"good", wire::mimoPreset({half, none, none, half})}, {"bad", wire::mimoPreset(bad)}},
             .otherPresets = {
                 {"Bad", juce::String(GetParam().preset).replace("PATH", "bad").toStdString()}}});
        made.prepare();
        return made;
    }
};

bool playsFinite(TestHost& host) {
    const Channels input{noise(8 * kBlock, 1, 1), noise(8 * kBlock, 1, 2)};
    const auto finite = [](const Channels& output) { return allFinite(output[0]) && allFinite(output[1]); };
    const bool before = finite(host.render(input));
    EXPECT_EQ(Zelvo_reset(host.handle()), ZELVO_OK);
    return before && finite(host.render(input));
}

TEST_P(MimoFilterAsset, RefusesTapsThatCouldNotStayFiniteAndSaysWhich) {
    // 3e38 is itself a finite float, the largest being about 3.4e38, but a sum such as 3e38 + 3e38
    // passes that limit, so it is refused like NAN and INFINITY.
    for (const Signal& taps : {Signal{NAN}, Signal{INFINITY}, Signal{3e38f}}) {
        // The capture must exist before the host, since the refusal is logged while the host is
        // built and prepared.
        const LogCapture log;
        TestHost played = host("bad", taps);
        EXPECT_TRUE(log.contains(kLogError, std::string(GetParam().type) + " cannot use the filter 'bad'"));
        EXPECT_TRUE(playsFinite(played));
    }
}

TEST_P(MimoFilterAsset, ARefusedFilterLeavesTheOneInForce) {
    TestHost played = host("good", {3e38f});
    const Channels ones(2, Signal(16 * kBlock, 1.0f));
    const float before = played.render(ones)[0].back();
    played.loadPreset("Bad");
    EXPECT_EQ(played.render(ones)[0].back(), before);
    // Guards the comparison above: an output of 1 from an input of 1 would suggest that no filter
    // was in force to begin with.
    EXPECT_NE(before, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(, MimoFilterAsset,
                         testing::Values(Owner{"sfx_dsp", "<sfx_dsp enabled='1' mimoFilterPath='PATH'/>"},
                                         Owner{"Wyndolar2", "<Wyndolar2 enabled='1' mimoFilterPath='PATH'>"
                                                            "<state MimoEnabled='1'/></Wyndolar2>"}),
                         [](const auto& each) { return std::string(each.param.type); });

} // namespace
} // namespace zelvo::test
