#include "fuzz/support/Host.h"

#include "api/ZelvoObj.h"
#include "config/ConfigurationManager.h"
#include "config/document/KeyMaterial.h"
#include "fuzz/support/Finite.h"
#include "fuzz/support/Require.h"
#include "fuzz/support/TestSignal.h"
#include "support/Base64.h"
#include "support/Log.h"
#include "support/xml/GuardedXml.h"

#include <juce_cryptography/juce_cryptography.h>

#include <filesystem>
#include <fstream>

namespace zelvo::fuzz {
namespace {

constexpr int kFormat = ZELVO_FORMAT_FLOAT + ZELVO_FORMAT_PLANAR;
constexpr int kBlockFrames = 1024;
// An input may ask for any amount of honest work. These keep a run short.
constexpr int kMaxPresets = 3;
constexpr int kMaxProcessors = 32;
/// Played after the start, so that a filter that grows without bound shows it.
constexpr int kFilterBlocks = 4;

/// Messages are still formatted, which may go wrong too.
[[maybe_unused]] const LogSink quietSink = logSink = [](void*, int, const char*) { return 0; };

/// Stored rather than deflated, to save time.
juce::String packAssets(const Bundle& document) {
    juce::ZipFile::Builder builder;
    for (const auto& [name, content] : document.items)
        if (name != kMappingsItem &&
            juce::CharPointer_UTF8::isValidString(name.c_str(), static_cast<int>(name.size())))
            builder.addEntry(new juce::MemoryInputStream(content.data(), content.size(), false), 0, name,
                             juce::Time(0));
    juce::MemoryOutputStream archive;
    builder.writeToStream(archive, nullptr);
    return archive.getMemoryBlock().toBase64Encoding();
}

/// The chain's length is checked, and the items packed, as for a document in memory.
std::unique_ptr<juce::XmlElement> parseDocument(const Bundle& document, bool stamped) {
    auto root = parseXml(document.head.data(), document.head.size());
    if (root == nullptr)
        return nullptr;
    if (stamped)
        stamp(*root);
    for (auto* configuration : root->getChildWithTagNameIterator(Configuration::kTag))
        if (!packItems(document, *configuration))
            return nullptr;
    return root;
}

bool load(const Bundle& document) {
    auto root = parseDocument(document, true);
    if (root == nullptr)
        return false;
    try {
        ConfigurationManager::getInstance().loadDocument(std::move(root));
        return true;
    } catch (const std::runtime_error&) { // another version, which Zelvo_initialize reports
        return false;
    }
}

bool hasElement(std::string_view xml, std::string_view tag) {
    const std::string opening = "<" + std::string(tag);
    return xml.find(opening + " ") != xml.npos || xml.find(opening + ">") != xml.npos;
}

std::vector<Bundle> examplesWith(std::string_view tag) {
    std::vector<Bundle> examples;
    for (const std::string& name : exampleNames())
        if (Bundle seed = readSeedDocument(name); hasElement(seed.toBytes(), tag))
            examples.push_back(std::move(seed));
    require(!examples.empty(), "an example has a file of each format");
    return examples;
}

/// The examples of these effects, each with the folder of its own files.
std::vector<std::pair<Bundle, std::string>> examplesOf(std::initializer_list<std::string_view> types) {
    std::vector<std::pair<Bundle, std::string>> examples;
    for (const std::string_view type : types)
        examples.emplace_back(readSeedDocument(std::string(type)), std::string(type) + "/");
    return examples;
}

} // namespace

Host::Host(const Bundle& document) {
    if (load(document))
        create();
}

Host Host::ofLoadedDocument() {
    Host host;
    host.create();
    return host;
}

void Host::create() {
    ZelvoObj* created = nullptr;
    const ZelvoErrorCode result = Zelvo_create(&created, Zelvo_getNumberOfConfigurations() - 1);
    require((result == ZELVO_OK) == (created != nullptr), "a handle is given exactly on success");
    handle_.reset(created);
}

std::string Host::state() const {
    int size = 0;
    if (Zelvo_getStateInformationSize(handle(), &size) != ZELVO_OK)
        return {};
    std::string blob(size, '\0');
    require(Zelvo_getStateInformation(handle(), blob.data(), size) == ZELVO_OK,
            "a state has its stated size");
    return blob;
}

void Host::start() {
    if (handle() == nullptr)
        return;
    const Configuration& instance = *validateHandle(handle());
    prepare(instance.getSampleRates().getFirst(), instance.getInputChannelCounts().getLast());
    play();
}

void Host::exercise() {
    if (handle() == nullptr)
        return;
    start();
    changeControls();
    changeSingleEffects();
    changePresets();

    const Configuration& instance = *validateHandle(handle());
    Zelvo_reset(handle());
    prepare(instance.getSampleRates().getLast(), instance.getInputChannelCounts().getFirst());
    Zelvo_releaseResources(handle());
    const std::string blob = state();
    Zelvo_setStateInformation(handle(), blob.data(), static_cast<int>(blob.size()));
}

void Host::prepare(int sampleRate, int numInputs) {
    Zelvo_prepareToPlay(handle(), sampleRate, numInputs, kBlockFrames, kFormat, kFormat, ZELVO_KEEP_PRESET);
    play();
}

void Host::play(int blocks) {
    if (handle() == nullptr)
        return;
    // There are always buffers for the most channels that a stream may have.
    static std::array<std::array<float, kBlockFrames>, ZELVO_MAX_CHANNELS> source, result;
    static std::array<float*, ZELVO_MAX_CHANNELS> input, output;
    for (size_t channel = 0; channel < input.size() && input[channel] == nullptr; ++channel) {
        fillWithTestSignal(source[channel], channel);
        input[channel] = source[channel].data();
        output[channel] = result[channel].data();
    }
    const int numOutputs =
        std::clamp(validateHandle(handle())->getNumOutputChannels(), 0, static_cast<int>(ZELVO_MAX_CHANNELS));
    for (int block = 0; block < blocks; ++block) {
        if (Zelvo_processBlock(handle(), input.data(), output.data(), kBlockFrames) == ZELVO_OK)
            for (int channel = 0; channel < numOutputs; ++channel)
                requireFinite(result[static_cast<size_t>(channel)]);

        int latency = 0;
        Zelvo_getLatency(handle(), &latency);
        require(latency >= 0, "the latency is not negative");
    }
}

void Host::changePresets() {
    for (int preset = kMaxPresets - 1; preset >= 0; --preset) {
        int before = -1;
        Zelvo_getLoadedPreset(handle(), &before);
        const bool loaded = Zelvo_loadPreset(handle(), preset) == ZELVO_OK;
        int after = -1;
        Zelvo_getLoadedPreset(handle(), &after);
        require(after == (loaded ? preset : before), "a preset counts as loaded exactly on success");
        if (loaded)
            play();
    }
}

void Host::changeControls() {
    constexpr std::pair<int, float> kMetaValues[] = {{1, 1.0f}, {2, -1.0f}, {3, 0.3f}, {4, -0.6f}};
    for (const auto& [id, value] : kMetaValues)
        Zelvo_setParameter(handle(), id, value);
    Zelvo_setVolume(handle(), 0.25f);
    play();
    Zelvo_setEnable(handle(), 0);
    play();
    Zelvo_setEnable(handle(), 1);
}

void Host::changeSingleEffects() {
    std::array<char, 8> name{};
    const auto capacity = static_cast<int>(name.size());
    Zelvo_MultiBandEQ_enumPresets(handle(), 0, name.data(), capacity);
    Zelvo_Sonvale_enumFilters(handle(), 0, name.data(), capacity);
    Zelvo_SFX_enumPresets(handle(), 0, name.data(), capacity);

    const std::array results{Zelvo_MultiBandEQ_loadPreset(handle(), 0),
                             Zelvo_MultiBandEQ_setLevel(handle(), 1, 6.0f),
                             Zelvo_FadePlugin_doFadeOut(handle(), 5.0f),
                             Zelvo_Sonvale_loadFilter(handle(), 1), Zelvo_SFX_loadPreset(handle(), 1)};
    if (std::find(results.begin(), results.end(), ZELVO_OK) != results.end())
        play();
}

std::string documentXml(const Bundle& document, bool stamped) {
    const auto root = parseDocument(document, stamped);
    return root == nullptr ? std::string() : xmlText(*root);
}

std::string xmlText(const juce::XmlElement& root) {
    return root.toString().toStdString();
}

bool packItems(const Bundle& document, juce::XmlElement& configuration) {
    const auto* processors = configuration.getChildByName("Processors");
    if (processors != nullptr && processors->getNumChildElements() > kMaxProcessors)
        return false;
    // The readers take the first element of a name, so these yield to the configuration's own.
    configuration.createNewChildElement("Assets")->addTextElement(packAssets(document));
    for (const auto& [name, content] : document.items)
        if (name == kMappingsItem)
            configuration.createNewChildElement("MetaParameterSettings")
                ->setAttribute("mappings",
                               base64Encode(reinterpret_cast<const unsigned char*>(content.data()),
                                            static_cast<unsigned>(content.size())));
    return true;
}

/// The value depends on the build's keys, so an input cannot carry it.
void stamp(juce::XmlElement& root) {
    const juce::String text =
        kIntegrityTag + root.getStringAttribute("checksum") + root.getStringAttribute("exportTime");
    if (!root.hasAttribute("validationHash"))
        root.setAttribute("validationHash", juce::MD5(text.toUTF8()).toHexString());
}

std::set<std::string> exampleNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ZELVO_EXAMPLES_DIR))
        if (exists(entry.path() / "preset.xml"))
            names.insert(entry.path().filename());
    return names;
}

Bundle readSeedDocument(const std::string& name) {
    std::ifstream file(ZELVO_SEEDS_DIR "/document/" + name, std::ios::binary);
    require(file.good(), "the build has made the seeds");
    return Bundle::fromBytes(std::string(std::istreambuf_iterator<char>(file), {}));
}

void playFilterFile(std::string_view tag, std::string_view file) {
    static const std::vector<Bundle> examples = examplesWith(tag); // a program has one format
    Bundle document = examples[file.size() % examples.size()];
    for (auto& item : document.items)
        if (hasElement(item.content, tag))
            item.content = file;
    Host host(document);
    host.start();
    host.play(kFilterBlocks);
}

void playModuleFilter(std::initializer_list<std::string_view> types, std::string_view file) {
    static const auto examples = examplesOf(types); // a program has one format
    auto [document, folder] = examples[file.size() % examples.size()];
    for (auto& item : document.items)
        if (item.name.starts_with(folder))
            item.content = file;
    Host host(document);
    host.start();
    host.play(kFilterBlocks);
}

} // namespace zelvo::fuzz
