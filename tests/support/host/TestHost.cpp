/*
 * Drives the library through its C interface, from a tuning's XML to rendered samples. A
 * constructor loads the document and creates an instance from it; prepare must then succeed before
 * any sound is processed, since it records the rate and channel count that the later steps use.
 * Error codes pass through require, which turns a failure into an exception naming the function.
 * Where the C interface does not reach, validateHandle gives access to the instance itself.
 */
#include "tests/support/host/TestHost.h"

#include "api/ZelvoException.h"
#include "api/ZelvoObj.h"
#include "config/ConfigurationManager.h"
#include "support/Log.h"
#include "support/xml/GuardedXml.h"

#include <stdexcept>

namespace zelvo::test {
namespace {

/// Every instance is greeted with a dozen lines of information, which would bury a test's own output.
int logOnlyTrouble(void* context, int level, const char* text) {
    return level >= kLogWarning ? androidLogSink(context, level, text) : 0;
}
// The initialiser assigns logSink as a side effect, which installs the filter during static
// initialisation without a call from any test.
[[maybe_unused]] const LogSink quietSink = logSink = logOnlyTrouble;

void require(ZelvoErrorCode code, const std::string& function) {
    if (code != ZELVO_OK)
        throw std::runtime_error(function + ": " + ZelvoException(code).what());
}

std::string presetXml(const std::string& name, const std::string& children) {
    return "<Preset name='" + name + "'>" + children + "</Preset>";
}

} // namespace

std::string Tuning::toXml(const std::string& name) const {
    std::string xml = "<Configuration name='" + name + "' fs='44100,48000,88200,96000,176400,192000'";
    xml +=
        " numInputChannels='1,2,3,4,5,6,7,8,9,10,11,12' numOutputChannels='" + std::to_string(outputChannels);
    // Both branches begin with the quote that closes the numOutputChannels value left open above.
    xml += monoTarget ? "' monoTarget='1'><Processors>" : "'><Processors>";
    for (const std::string& type : types)
        xml += "<Processor type='" + type + "'/>";
    xml += "</Processors><Presets>" + presetXml("Main", preset);
    for (const auto& [presetName, children] : otherPresets)
        xml += presetXml(presetName, children);
    return xml + "</Presets>" + (assets.empty() ? "" : assetsXml(assets)) + otherXml + "</Configuration>";
}

void loadConfigurations(const std::string& configurationsXml) {
    // The root is stamped here too, but the document goes to the manager as parsed XML, without
    // compression or encryption.
    const std::string text = stampDocument(configurationsXml);
    auto document = parseXml(text.data(), text.size());
    if (document == nullptr)
        throw std::invalid_argument("the tuning is not well-formed XML");
    ConfigurationManager::getInstance().loadDocument(std::move(document));
}

TestHost::TestHost(const Tuning& tuning) : outputChannels_(tuning.outputChannels) {
    loadConfigurations(tuning.toXml());
    // The document just loaded holds a single configuration, so its index is 0.
    create(0);
}

TestHost::TestHost(const char* documentPath, const char* configurationName) {
    ConfigurationManager::getInstance().unload();
    require(Zelvo_initialize(documentPath), "Zelvo_initialize");
    create(Zelvo_getConfigIndexFromName(configurationName));
    // This constructor has no Tuning to take the count from, so it asks the new instance.
    outputChannels_ = validateHandle(handle())->getNumOutputChannels();
}

void TestHost::create(int configurationIndex) {
    ZelvoObj* created = nullptr;
    require(Zelvo_create(&created, configurationIndex), "Zelvo_create");
    // The handle takes ownership only once creation has succeeded.
    handle_.reset(created);
}

void TestHost::prepare(int sampleRate, int inputChannels) {
    constexpr int kFormat = ZELVO_FORMAT_FLOAT + ZELVO_FORMAT_PLANAR;
    require(Zelvo_prepareToPlay(handle(), sampleRate, inputChannels, kEngineBlock, kFormat, kFormat,
                                ZELVO_KEEP_PRESET),
            "Zelvo_prepareToPlay");
    // Recorded after the call, so a failed prepare leaves the earlier values in place.
    sampleRate_ = sampleRate;
    inputChannels_ = inputChannels;
}

void TestHost::loadPreset(const std::string& name) {
    int index = 0;
    require(Zelvo_getPresetIndexFromName(handle(), name.c_str(), &index), "Zelvo_getPresetIndexFromName");
    require(Zelvo_loadPreset(handle(), index), "Zelvo_loadPreset");
}

int TestHost::latency() const {
    int frames = 0;
    require(Zelvo_getLatency(handle(), &frames), "Zelvo_getLatency");
    return frames;
}

std::string TestHost::state() const {
    int size = 0;
    require(Zelvo_getStateInformationSize(handle(), &size), "Zelvo_getStateInformationSize");
    // The buffer gets exactly the size just reported, and the second call fills it.
    std::string blob(size, '\0');
    require(Zelvo_getStateInformation(handle(), blob.data(), size), "Zelvo_getStateInformation");
    return blob;
}

Channels TestHost::process(const Channels& input, int blockLength) {
    // Before prepare the expected count is 0, so input with channels fails the first test. The
    // second test catches input without channels, for which front() would be invalid.
    if (std::ssize(input) != inputChannels_ || input.empty())
        throw std::invalid_argument("the host is not prepared for this number of channels");
    const size_t length = input.front().size();
    Channels source = input;
    Channels output(outputChannels_, Signal(length));
    // The last block may be shorter: 2500 frames in blocks of 1024 go as 1024, 1024 and 452.
    // blockLength must be above zero, or start would not advance.
    for (size_t start = 0; start < length; start += blockLength) {
        const auto frames = static_cast<int>(std::min<size_t>(blockLength, length - start));
        require(Zelvo_processBlock(handle(), pointers(source, start).data(), pointers(output, start).data(),
                                   frames),
                "Zelvo_processBlock");
    }
    return output;
}

Channels TestHost::render(const Channels& input) {
    const size_t length = input.at(0).size();
    // This is an engine block counted in frames of the outer rate. If 96000 Hz is processed at
    // 48000 Hz, it is 1024 * 2 = 2048. The lower bound of 1 prevents a division by zero.
    const size_t block = size_t{kEngineBlock} * (sampleRate_ / std::max(getProcessingRate(sampleRate_), 1));
    // Rounding up to whole blocks makes 3000 frames into 3072 when a block is 1024.
    Channels padded = input;
    for (Signal& channel : padded)
        channel.resize((length + block - 1) / block * block);

    // The last block stays in the engine. Feeding silence to fetch it would put a gap into the stream.
    Channels output = process(padded);
    const juce::AudioBuffer<float>& last = validateHandle(handle())->getProcessorChain().getPlayingBlock();
    const bool mono = validateHandle(handle())->isMonoTarget();
    for (int channel = 0; channel < outputChannels_; ++channel) {
        Signal& samples = output[channel];
        // For a mono target, channel 0 of the playing block serves every output channel.
        const float* waiting = last.getReadPointer(mono ? 0 : channel);
        // Appending the waiting block and dropping the first one shifts the output forward by the
        // engine's delay. With 3000 frames and a block of 1024, the length goes from 3072 to 4096,
        // back to 3072, and finally to 3000.
        samples.insert(samples.end(), waiting, waiting + block);
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(block));
        samples.resize(length);
    }
    return output;
}

ZelvoPluginProcessor& TestHost::processorAt(int index) const {
    ZelvoPluginProcessor* found = validateHandle(handle())->getProcessor(index);
    if (found == nullptr)
        throw std::out_of_range("the chain has no such processor");
    return *found;
}

} // namespace zelvo::test
