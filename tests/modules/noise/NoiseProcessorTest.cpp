/*
 * Flips the enable switch by a single edit and by loaded settings, and reads it back from the
 * module's blob each time without preparing or rendering.
 */
#include "modules/noise/NoiseProcessor.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Parameters.h"

namespace zelvo::test {
namespace {

TEST(NoiseProcessor, ItsSwitchReachesTheModuleAtOnce) {
    noise_dspProcessor processor(nullptr, true);
    EXPECT_TRUE(isModuleEnabled(processor, 930));
    setParam(processor, "enabled", 0);
    EXPECT_FALSE(isModuleEnabled(processor, 930));
    loadSettings(processor, "enabled='true'");
    EXPECT_TRUE(isModuleEnabled(processor, 930));
}

} // namespace
} // namespace zelvo::test
