#include "tests/support/TempDir.h"
#include "tests/support/documents/Documents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zelvo::test {
namespace {

std::string bytesOf(const std::vector<std::int16_t>& samples) {
    return {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(std::int16_t)};
}

TEST(ExampleHost, StreamsThroughTheNamedConfigurationAndFailsWithoutIt) {
    constexpr size_t kChannels = 2;
    constexpr size_t kLatency = 1024;
    constexpr size_t kDelay = 10;
    std::vector<std::int16_t> input(kChannels * 2500), expected(input.size());
    input[1] = expected[1 + kChannels * (kLatency + kDelay)] = 1000;

    const TempDir folder;
    folder.write("in.raw", bytesOf(input));
    folder.write("tuning", packDocument(R"(
        <Configuration name="Wire"><Processors/></Configuration>
        <Configuration name="Late">
          <Processors><Processor type="Delay"/></Processors>
          <Presets><Preset name="Main"><Delay samples2delay="10"/></Preset></Presets>
        </Configuration>)"));
    const auto run = [&](const std::string& name) {
        const std::string command =
            "cd " + folder.path() + " && " EXAMPLE_HOST " tuning " + name + " <in.raw >out.raw 2>log";
        return std::system(command.c_str());
    };

    ASSERT_EQ(run("Late"), 0);
    EXPECT_TRUE(readFile(folder.path() + "/out.raw") == bytesOf(expected));
    EXPECT_NE(run("Absent"), 0);
}

} // namespace
} // namespace zelvo::test
