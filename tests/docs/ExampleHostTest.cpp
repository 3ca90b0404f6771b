/*
 * Runs the example host as a separate process through the shell and compares the raw audio and the
 * messages it leaves. The fixture writes a stereo input and a packed tuning with several
 * configurations into a temporary folder. run() puts the results beside them, so output() and
 * log() describe the latest run.
 */
#include "tests/support/TempDir.h"
#include "tests/support/documents/Documents.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zelvo::test {
namespace {

// Enough to hold the last expected click at frame 1024 + 10 + 1 = 1035 with silence after it.
constexpr size_t kFrames = 2500;
constexpr size_t kLatency = 1024;

std::string bytesOf(const std::vector<std::int16_t>& samples) {
    return {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(std::int16_t)};
}

/// Runs the host over stereo input in which left and right each hold one click.
class ExampleHost : public testing::Test {
protected:
    ExampleHost() {
        // Samples are interleaved, so a sample's index is 2 * frame + channel.
        std::vector<std::int16_t> input(2 * kFrames);
        input[2 * 0] = 1000;    // left, frame 0
        input[2 * 1 + 1] = 600; // right, frame 1
        folder.write("in.raw", bytesOf(input));
        folder.write("tuning", packDocument(R"(
            <Configuration name="Late">
              <Processors><Processor type="Delay"/></Processors>
              <Presets><Preset name="Main"><Delay samples2delay="10"/></Preset></Presets>
            </Configuration>
            <Configuration name="Mono" numOutputChannels="1" monoTarget="1"><Processors/></Configuration>
            <Configuration name="One in" numInputChannels="1"><Processors/></Configuration>
            <Configuration name="Unknown effect"><Processors><Processor type="NoSuchEffect"/></Processors>
            </Configuration>)"));
    }

    int run(const std::string& name, const std::string& tuning = "tuning") const {
        // EXAMPLE_HOST has to be a string literal, since it is joined to its neighbours at compile
        // time, and it must resolve from inside the folder that the command enters first. The
        // quotes carry names with blanks, such as "One in"; a name with a single quote would end
        // them early.
        const std::string command = "cd " + folder.path() + " && " EXAMPLE_HOST " " + tuning + " '" + name +
                                    "' <in.raw >out.raw 2>log";
        return std::system(command.c_str());
    }
    std::string output() const { return readFile(folder.path() + "/out.raw"); }
    std::string log() const { return readFile(folder.path() + "/log"); }

    const TempDir folder;
};

TEST_F(ExampleHost, WritesAsManyChannelsAsTheConfigurationHas) {
    constexpr size_t kDelay = 10;
    std::vector<std::int16_t> stereo(2 * kFrames);
    stereo[2 * (kLatency + kDelay)] = 1000;
    stereo[2 * (kLatency + kDelay + 1) + 1] = 600;
    ASSERT_EQ(run("Late"), 0) << log();
    // Compared inside EXPECT_TRUE, so a mismatch does not print 10,000 bytes of binary data.
    EXPECT_TRUE(output() == bytesOf(stereo));

    // One channel, the mean of the two.
    std::vector<std::int16_t> mono(kFrames);
    // (1000 + 0) / 2 = 500 and (0 + 600) / 2 = 300. This configuration has no Delay, so the clicks
    // come after the latency alone.
    mono[kLatency] = 500;
    mono[kLatency + 1] = 300;
    ASSERT_EQ(run("Mono"), 0) << log();
    EXPECT_TRUE(output() == bytesOf(mono));
}

TEST_F(ExampleHost, NamesTheStepThatFailed) {
    const struct {
        const char* tuning;
        const char* name;
        const char* message;
    } cases[] = {
        {"missing", "Late", "host: cannot load the tuning missing: error 1"},
        {"tuning", "Absent", "host: the tuning has no configuration Absent"},
        {"tuning", "Unknown effect", "host: cannot create Unknown effect"},
        {"tuning", "One in", "host: One in cannot play stereo at 48 kHz: error 2"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        EXPECT_NE(run(failure.name, failure.tuning), 0);
        EXPECT_THAT(log(), testing::HasSubstr(failure.message));
        // The shell empties out.raw before the host starts, so audio from an earlier run cannot
        // hide here; a failed run must write none.
        EXPECT_EQ(output(), "");
    }
}

} // namespace
} // namespace zelvo::test
