/// A stand-in for a device's audio software: streams a sound file through one configuration of a tuning.
#include <zelvo/zelvo.h>

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both the size announced to Zelvo_prepareToPlay() and the size of each block passed on, the last
// one included, which is padded.
constexpr int kBlockFrames = 1024;
constexpr const char* kUsage =
    "usage: zelvo-render --config FILE (--list | [--name N] [--preset P] [--volume V] IN.wav OUT.wav)";

// The message is built even when the condition holds, so its parts must be valid in either case.
// render() tests for an unknown name by hand because the name may be null there.
void require(bool condition, const std::string& problem) {
    if (!condition)
        throw std::runtime_error(problem);
}

struct Arguments {
    std::map<std::string, std::string> options;
    std::vector<std::string> files;
    bool list = false;

    // Options and files may come in any order, and a repeated option keeps its last value. The
    // constructor throws unless there is a --config and exactly two files, or none with --list.
    explicit Arguments(std::span<char*> words) {
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string word = words[i];
            if (word == "--list") {
                list = true;
            } else if (word == "--config" || word == "--name" || word == "--preset" || word == "--volume") {
                // Takes the next word whatever it looks like, so "--name --list" asks for a
                // configuration called --list.
                require(++i < words.size(), kUsage);
                options[word] = words[i];
            } else {
                require(!word.starts_with("--"), kUsage);
                files.push_back(word);
            }
        }
        require(options.contains("--config") && files.size() == (list ? 0 : 2), kUsage);
    }

    // The pointer leads into the map, so it is valid only as long as these Arguments.
    const char* find(const char* name) const {
        return options.contains(name) ? options.at(name).c_str() : nullptr;
    }
};

/// Off Android the library logs to stderr. This keeps its chatter from the user, but not its last error.
class LibraryLog {
public:
    // The members are initialized before this body runs, so terminal_ already holds the real
    // stderr when descriptor 2 is redirected. Without a temporary file, stderr stays as it was.
    LibraryLog() {
        if (file_ != nullptr)
            dup2(fileno(file_), STDERR_FILENO);
    }

    void fail(std::string problem) {
        constexpr std::string_view kErrorPrefix = "6 ZelvoAPI: ";
        std::string reason;
        char line[1024];
        if (file_ != nullptr && std::fseek(file_, 0, SEEK_SET) == 0)
            while (std::fgets(line, sizeof line, file_) != nullptr)
                if (const std::string_view text = line; text.starts_with(kErrorPrefix))
                    reason = text.substr(kErrorPrefix.size(), text.find('\n') - kErrorPrefix.size());
        if (!reason.empty())
            problem += " (" + reason + ")";
        // Goes to the saved descriptor, since stderr now leads to the temporary file.
        dprintf(terminal_, "zelvo-render: %s\n", problem.c_str());
    }

private:
    int terminal_ = dup(STDERR_FILENO);
    std::FILE* file_ = std::tmpfile();
};

/// A file that takes its name only once it is complete.
struct PendingFile {
    // Must come before `aside`, whose initializer uses it. The temporary name is in the same
    // folder, so the rename stays within one file system, and the process id keeps parallel runs
    // apart.
    std::string path;
    std::string aside = path + ".partial-" + std::to_string(getpid());

    // Cleans up after a failure; after commit() there is nothing left under this name.
    ~PendingFile() { std::remove(aside.c_str()); }
    void commit() const { std::filesystem::rename(aside, path); }
};

using SoundFile = std::unique_ptr<SNDFILE, decltype(&sf_close)>;
using Instance = std::unique_ptr<ZelvoObj, decltype(&Zelvo_destroy)>;

template <typename Item>
std::string joined(const Item* items, int count) {
    std::string text;
    for (const Item& item : std::span(items, count)) {
        text += text.empty() ? "" : ", ";
        if constexpr (std::is_integral_v<Item>)
            text += std::to_string(item);
        else
            text += item;
    }
    return text;
}

const ZelvoConfigurationInfo& describe(int index) {
    const ZelvoConfigurationInfo* info = Zelvo_enumConfigurations(index);
    require(info != nullptr, "configuration " + std::to_string(index) + " is unusable");
    return *info;
}

void listConfigurations() {
    for (int index = 0; index < Zelvo_getNumberOfConfigurations(); ++index) {
        const ZelvoConfigurationInfo& info = describe(index);
        std::printf("%s\n  channels: %s in, %d out\n  rates:    %s\n  chain:    %s\n  presets:  %s\n",
                    info.name, joined(info.inputChannelCounts, info.numInputChannelCounts).c_str(),
                    info.numOutputChannels, joined(info.sampleRates, info.numSampleRates).c_str(),
                    joined(info.processorNames, info.numProcessors).c_str(),
                    joined(info.presetNames, info.numPresets).c_str());
    }
}

Instance prepareInstance(const Arguments& arguments, int index, const SF_INFO& format) {
    ZelvoObj* handle = nullptr;
    require(Zelvo_create(&handle, index) == ZELVO_OK, "cannot create the configuration");
    // Owns the handle from here on, so the checks below can throw without leaking it.
    Instance instance(handle, Zelvo_destroy);

    int preset = ZELVO_KEEP_PRESET;
    if (const char* name = arguments.find("--preset"))
        require(Zelvo_getPresetIndexFromName(handle, name, &preset) == ZELVO_OK,
                std::string("no preset is called '") + name + "' (see --list)");
    if (const char* text = arguments.find("--volume")) {
        char* end = nullptr;
        const float volume = std::strtof(text, &end);
        // Rejects text without a number, trailing characters as in "0.5dB", negative values and
        // NaN, for which the comparison is false. The volume is set only once these tests have
        // passed.
        require(end != text && *end == 0 && volume >= 0 && Zelvo_setVolume(handle, volume) == ZELVO_OK,
                "the volume is a linear gain, such as 0.5");
    }
    require(Zelvo_prepareToPlay(handle, format.samplerate, format.channels, kBlockFrames, ZELVO_FORMAT_FLOAT,
                                ZELVO_FORMAT_FLOAT, preset) == ZELVO_OK,
            "the configuration cannot play " + std::to_string(format.channels) + " channels at " +
                std::to_string(format.samplerate) + " Hz (see --list)");
    return instance;
}

/// The reported latency counts frames at the processing rate, and leaves the rate converter out.
sf_count_t latencyInFileFrames(ZelvoObj* instance, int sampleRate) {
    int latency = 0;
    require(Zelvo_getLatency(instance, &latency) == ZELVO_OK, "cannot read the latency");
    // A reported latency of 100 gives 100 frames at 48000 Hz, 2 * 100 + 47 = 247 at 96000 Hz and 4
    // * 100 + 119 = 519 at 192000 Hz.
    return sampleRate > 96000 ? 4 * latency + 119 : sampleRate > 48000 ? 2 * latency + 47 : latency;
}

// Keeps the highest absolute sample over all channels and calls. A peak of 1 is 0 dB, 0.5 is about
// -6 dB, and silence gives minus infinity.
struct Meter {
    float peak = 0;

    void add(const float* samples, sf_count_t count) {
        for (const float sample : std::span(samples, static_cast<size_t>(count)))
            peak = std::max(peak, std::abs(sample));
    }
    double peakDb() const { return 20 * std::log10(double{peak}); }
};

struct Statistics {
    Meter input, output;
    sf_count_t length = 0;
    // Processor time spent inside Zelvo_processBlock(), without reading or writing files.
    std::clock_t busy = 0;
};

/// An open sound file, with what a failure calls it.
struct Stream {
    // Borrowed: render() owns the file and closes it.
    SNDFILE* file;
    int numChannels;
    std::string path;
};

/// Writes as many frames as it reads: the first `latency` are dropped, and silence flushes out the last.
Statistics processFile(ZelvoObj* instance, const Stream& input, const Stream& output, sf_count_t latency) {
    std::vector<float> inputBlock(kBlockFrames * input.numChannels);
    std::vector<float> outputBlock(kBlockFrames * output.numChannels);
    Statistics run;
    // The length grows as blocks are read, so the end moves until the file runs out. With "<", the
    // loop would never start at zero latency, and would stop after a first full block.
    for (sf_count_t position = 0; position <= run.length + latency; position += kBlockFrames) {
        const sf_count_t numRead = sf_readf_float(input.file, inputBlock.data(), kBlockFrames);
        // A short read may be the end of the file or a failure; only the error code tells them
        // apart.
        require(sf_error(input.file) == SF_ERR_NO_ERROR, "cannot read " + input.path);
        // Clears what the previous block left behind. The input meter counts just the frames read,
        // not this padding.
        std::fill(inputBlock.begin() + numRead * input.numChannels, inputBlock.end(), 0.0f);
        run.input.add(inputBlock.data(), numRead * input.numChannels);
        run.length += numRead;

        const std::clock_t start = std::clock();
        require(Zelvo_processBlock(instance, inputBlock.data(), outputBlock.data(), kBlockFrames) == ZELVO_OK,
                "processing failed");
        run.busy += std::clock() - start;

        // With 1500 frames and a latency of 100, the first block skips 100 and writes 1024 - 100 =
        // 924. The second reads 476, skips none and writes 1500 + 100 - 1024 = 576, which makes
        // 1500. While the latency exceeds a whole block, the count is 0.
        const sf_count_t first = std::clamp<sf_count_t>(latency - position, 0, kBlockFrames);
        const sf_count_t count = std::min<sf_count_t>(run.length + latency - position, kBlockFrames) - first;
        const float* frames = outputBlock.data() + first * output.numChannels;
        run.output.add(frames, count * output.numChannels);
        require(sf_writef_float(output.file, frames, count) == count, "cannot write " + output.path);
    }
    return run;
}

// Settles the configuration, the input and the instance before it creates the output, so a wrong
// name, preset or volume leaves no file behind.
void render(const Arguments& arguments) {
    const char* name = arguments.find("--name");
    const int index = name != nullptr ? Zelvo_getConfigIndexFromName(name) : 0;
    if (index < 0)
        throw std::runtime_error(std::string("no configuration is called '") + name + "' (see --list)");
    const int numOutputs = describe(index).numOutputChannels;

    // libsndfile expects a zeroed format when it opens a file for reading, and fills it in.
    SF_INFO format{};
    const SoundFile input(sf_open(arguments.files[0].c_str(), SFM_READ, &format), sf_close);
    require(input != nullptr, "cannot read " + arguments.files[0] + ": " + sf_strerror(nullptr));
    const Instance instance = prepareInstance(arguments, index, format);
    const sf_count_t latency = latencyInFileFrames(instance.get(), format.samplerate);

    // Declared before `output`, so that on a failure the file is closed first and removed
    // afterwards.
    const PendingFile pending{arguments.files[1]};
    // Keeps the rate and the file format of the input, whatever the extension of the output; the
    // channel count comes from the configuration.
    SF_INFO outputFormat{.samplerate = format.samplerate, .channels = numOutputs, .format = format.format};
    SoundFile output(sf_open(pending.aside.c_str(), SFM_WRITE, &outputFormat), sf_close);
    require(output != nullptr, "cannot write " + pending.path + ": " + sf_strerror(nullptr));
    // Without clipping, samples beyond full scale would wrap around when they are converted to an
    // integer format.
    sf_command(output.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    const Statistics run = processFile(instance.get(), {input.get(), format.channels, arguments.files[0]},
                                       {output.get(), numOutputs, pending.path}, latency);
    // Closing writes out what is still pending and can fail, so it is checked before the file gets
    // its final name. release() keeps the pointer from closing it twice.
    require(sf_close(output.release()) == 0, "cannot write " + pending.path);
    pending.commit();

    // Ten seconds of sound processed in half a second of processor time make 20 times real time.
    // The time counts as at least one tick, which avoids a division by zero.
    const double seconds = static_cast<double>(run.length) / format.samplerate;
    std::printf("%s: %.1f s, peak %.1f dBFS in and %.1f dBFS out, %.0f times real time\n",
                pending.path.c_str(), seconds, run.input.peakDb(), run.output.peakDb(),
                seconds * CLOCKS_PER_SEC / static_cast<double>(std::max<std::clock_t>(run.busy, 1)));
}

} // namespace

int main(int argc, char** argv) {
    // Stands outside the try block so that the handler can still use it, and ahead of the first
    // library call so that its messages are caught.
    LibraryLog log;
    try {
        const Arguments arguments({argv + 1, argv + argc});
        const char* tuning = arguments.find("--config");
        // Arguments has made sure of --config, so `tuning` is not null. The configurations are
        // counted only after a successful start.
        require(Zelvo_initialize(tuning) == ZELVO_OK && Zelvo_getNumberOfConfigurations() > 0,
                std::string("cannot load a configuration from ") + tuning);
        arguments.list ? listConfigurations() : render(arguments);
        return 0;
    } catch (const std::exception& error) {
        log.fail(error.what());
        return 1;
    }
}
