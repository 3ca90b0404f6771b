/*
 * Runs the render command on generated WAV files and checks the sound, the printed text and the
 * files left behind. The fixture packs one document with two configurations; a test then writes
 * in.wav if it needs sound, runs the command and reads out.wav or the captured streams. Everything
 * happens in the test's own folder, which lets the failure test count its files exactly.
 */
#include "tests/support/Signals.h"
#include "tests/support/TempDir.h"
#include "tests/support/documents/Documents.h"

#include <gmock/gmock.h>
#include <sndfile.h>

#include <filesystem>

namespace zelvo::test {
namespace {

using testing::HasSubstr;

class Render : public testing::Test {
protected:
    Render() {
        // Wire has no processors, so its output should equal its input. It comes first, and the
        // runs without --name rely on that. Its list of rates leaves out 44100, which a failure
        // case needs.
        folder_.write("tuning", packDocument(R"(
            <Configuration name="Wire" fs="48000,96000,192000" numInputChannels="1" numOutputChannels="1">
              <Processors/>
            </Configuration>
            <Configuration name="Volume" numInputChannels="1" numOutputChannels="1">
              <Processors><Processor type="VolumeCtrl"/></Processors>
              <Presets>
                <Preset name="Glide"/>
                <Preset name="Step"><VolumeCtrl fadeStyle="0"/></Preset>
              </Presets>
            </Configuration>)"));
    }

    bool run(const std::string& arguments) const {
        // Both streams go to files in the folder, and each run replaces them, so a test reads only
        // the messages of its latest run.
        const std::string command =
            "cd " + folder_.path() + " && " ZELVO_RENDER " " + arguments + " >stdout 2>stderr";
        return std::system(command.c_str()) == 0;
    }

    std::string path(const char* name) const { return folder_.path() + "/" + name; }

    void writeInput(const Signal& samples, int sampleRate) const {
        // Float samples avoid the rounding of an integer format, which would exceed the tolerance
        // of 1e-6 used below.
        SF_INFO format{.samplerate = sampleRate, .channels = 1, .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT};
        SNDFILE* file = sf_open(path("in.wav").c_str(), SFM_WRITE, &format);
        sf_write_float(file, samples.data(), std::ssize(samples));
        sf_close(file);
    }

    Signal readOutput() const {
        // libsndfile fills this in when it opens a file for reading. With one channel, the frame
        // count is also the number of samples.
        SF_INFO format{};
        SNDFILE* file = sf_open(path("out.wav").c_str(), SFM_READ, &format);
        Signal samples(format.frames);
        sf_read_float(file, samples.data(), format.frames);
        sf_close(file);
        return samples;
    }

    TempDir folder_;
};

TEST_F(Render, AppliesTheChosenSettingsAndKeepsTheLength) {
    writeInput(noise(3000), 48000);
    ASSERT_TRUE(run("--config tuning --name Volume --preset Step --volume 0.5 in.wav out.wav"));
    EXPECT_LT(maxError(readOutput(), noise(3000, 0.5)), 1e-6);
    // Half the amplitude is 20 * log10(0.5), about -6.02 dB, printed with one decimal.
    EXPECT_THAT(readFile(path("stdout")), HasSubstr("-6.0 dBFS out"));
    EXPECT_EQ(readFile(path("stderr")), "");
}

TEST_F(Render, RemovesTheLatencyAtEveryRate) {
    for (const int sampleRate : {48000, 96000, 192000}) {
        // The impulse sits 48 frames before the end. An engine block of delay left in the output
        // would push it past the end, and a smaller remainder would move the peak.
        writeInput(impulse(2048, 2000), sampleRate);
        ASSERT_TRUE(run("--config tuning in.wav out.wav"));
        EXPECT_EQ(readOutput().size(), 2048U);
        EXPECT_EQ(peakIndex(readOutput()), 2000U) << sampleRate;
    }
}

TEST_F(Render, ListsTheConfigurations) {
    ASSERT_TRUE(run("--config tuning --list"));
    EXPECT_THAT(readFile(path("stdout")), testing::AllOf(HasSubstr("Wire"), HasSubstr("48000, 96000, 192000"),
                                                         HasSubstr("Glide, Step")));
}

TEST_F(Render, FailsInOneLineAndLeavesNoFile) {
    // This rate suits the third case, where Wire does not offer it. The cases after that choose
    // Volume, which lists no rates, so that their own faults are reported instead.
    writeInput(noise(100), 44100);
    // The last two cases use names that exist but do not fit: tuning is no sound file, and the
    // output "." is a folder.
    const std::pair<const char*, const char*> failures[] = {
        {"in.wav out.wav", "usage"},
        {"--config nothing in.wav out.wav", "nothing"},
        {"--config tuning in.wav out.wav", "44100 Hz"},
        {"--config tuning --name Loud in.wav out.wav", "'Loud'"},
        {"--config tuning --name Volume --preset Jazz in.wav out.wav", "'Jazz'"},
        {"--config tuning --name Volume --volume much in.wav out.wav", "volume"},
        {"--config tuning --name Volume tuning out.wav", "cannot read"},
        {"--config tuning --name Volume in.wav .", "."},
    };
    for (const auto& [arguments, complaint] : failures) {
        EXPECT_FALSE(run(arguments)) << arguments;
        const std::string message = readFile(path("stderr"));
        EXPECT_THAT(message, HasSubstr(complaint));
        // Exactly one line break means that the complaint is a single finished line, with nothing
        // printed before or after it.
        EXPECT_EQ(std::ranges::count(message, '\n'), 1) << message;
        // The tuning, the input and the two streams.
        EXPECT_EQ(std::ranges::distance(std::filesystem::directory_iterator(folder_.path())), 4) << arguments;
    }
}

} // namespace
} // namespace zelvo::test
