/*
 * Builds a document from a bundle, hands it to the library's configuration manager and drives an
 * instance of its last configuration through the C interface. On the way there the bundle's items
 * are packed into each configuration and the root gets its integrity value. The host keeps its own
 * record of whether the instance is prepared, and play judges each block's result by that record,
 * so every step that changes the instance's state must keep the two in line. The filter functions
 * at the end put an input into an example's document and play it through the same host.
 */
#include "fuzz/support/Host.h"

#include "api/ZelvoObj.h"
#include "config/ConfigurationManager.h"
#include "config/document/KeyMaterial.h"
#include "fuzz/support/Require.h"
#include "support/Base64.h"
#include "support/Log.h"
#include "support/xml/GuardedXml.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace zelvo::fuzz {
namespace {

constexpr int kFramesAPlay = 1024;
/// What the output holds before the library adds to it: the test signal at this gain.
constexpr float kOutputBeforeAdding = 0.5f;
// An input may ask for any amount of honest work. These keep a run short.
constexpr int kMaxPresets = 3;
constexpr int kMaxProcessors = 32;
/// Played after the start, so that a filter that grows without bound shows it.
constexpr int kFilterBlocks = 4;

/// Messages are still formatted, which may go wrong too.
[[maybe_unused]] const LogSink quietSink = logSink = [](void*, int, const char*) { return 0; };

/// Stored rather than deflated, to save time.
juce::String packAssets(const Bundle& document) {
    // The entries read the items' content in place, since false asks for no copy, so the document
    // must outlive writeToStream. Names that are not valid UTF-8 are left out, because a JUCE
    // string has to hold valid text.
    juce::ZipFile::Builder builder;
    for (const auto& [name, content] : document.items)
        if (isAssetItem(name) &&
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
    // One chain that is too long gives up the whole document, whichever configuration has it.
    for (auto* configuration : root->getChildWithTagNameIterator(Configuration::kTag))
        if (!packItems(document, *configuration))
            return nullptr;
    return root;
}

// The document goes to the one manager that the process shares, so after a success
// ofLoadedDocument can make more hosts of it without parsing it again.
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
    // A search of the text, not a parse. The character after the name keeps longer names out:
    // "SFX" is found in "<SFX >" but not in "<SFXProject>".
    const std::string opening = "<" + std::string(tag);
    return xml.find(opening + " ") != xml.npos || xml.find(opening + ">") != xml.npos;
}

/// Document seeds by the name of their example.
using Examples = std::map<std::string, Bundle, std::less<>>;

Examples examplesWith(std::string_view tag) {
    Examples examples;
    // The seed is searched as a whole, so an element in an asset counts as well as one in the
    // document itself.
    for (const std::string& name : exampleNames())
        if (Bundle seed = readSeedDocument(name); hasElement(seed.toBytes(), tag))
            examples.emplace(name, std::move(seed));
    require(!examples.empty(), "an example has a file of each format");
    return examples;
}

Examples examplesOf(std::initializer_list<std::string_view> types) {
    Examples examples;
    for (const std::string_view type : types)
        examples.emplace(type, readSeedDocument(std::string(type)));
    return examples;
}

/// The one that the input names, or the first.
const std::pair<const std::string, Bundle>& chooseExample(const Examples& examples, const Bundle& input) {
    // An example item with an unknown name is passed over and a later one may still match. The
    // fallback is the first name in the map's sorted order, so the map must not be empty.
    for (const auto& [name, content] : input.items)
        if (name == kExampleItem)
            if (const auto named = examples.find(content); named != examples.end())
                return *named;
    return *examples.begin();
}

/// The example's document with the file in place of the items for which `replaces` holds.
Bundle withFile(Bundle document, std::string_view file, const auto& replaces) {
    // The document came by value, so the caller's seed stays whole for the next input. Each item
    // that matches gets the same content.
    for (auto& item : document.items)
        if (replaces(item))
            item.content = file;
    return document;
}

bool isValidHandle(int result, ZelvoObj* handle) {
    return (result == ZELVO_OK) == (handle != nullptr);
}

} // namespace

bool isAssetItem(std::string_view name) {
    return name != kMappingsItem && name != kExampleItem && name != kStreamItem;
}

// A document that does not load leaves the handle null; start, exercise and play then return
// without a call to the library.
Host::Host(const Bundle& document, const Stream& stream) : stream_(stream) {
    if (load(document))
        create();
}

Host Host::ofLoadedDocument(const Stream& stream) {
    Host host(stream);
    host.create();
    return host;
}

void Host::create() {
    // The index is kept because crossfade makes its second instance from the same configuration.
    configuration_ = Zelvo_getNumberOfConfigurations() - 1;
    ZelvoObj* created = nullptr;
    const ZelvoErrorCode result = Zelvo_create(&created, configuration_);
    require(isValidHandle(result, created), "a handle is given exactly on success");
    handle_.reset(created);
}

std::string Host::state() const {
    int size = 0;
    if (Zelvo_getStateInformationSize(handle(), &size) != ZELVO_OK)
        return {};
    // The blob gets exactly the size that the library has just stated, so a failure to fill it
    // means that the two calls disagree.
    std::string blob(size, '\0');
    require(Zelvo_getStateInformation(handle(), blob.data(), size) == ZELVO_OK,
            "a state has its stated size");
    return blob;
}

void Host::start() {
    if (handle() == nullptr)
        return;
    const Configuration& instance = *validateHandle(handle());
    // The preparation plays once itself, so the instance has had two plays when start returns.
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
    crossfade();

    const Configuration& instance = *validateHandle(handle());
    Zelvo_reset(handle());
    // The other ends of both lists from those that start took, so that the instance must change
    // its rate and channels where the configuration offers more than one.
    prepare(instance.getSampleRates().getLast(), instance.getInputChannelCounts().getFirst());
    Zelvo_releaseResources(handle());
    // The host must note the release itself. The play that follows then demands that the block is
    // refused and the output left untouched.
    prepared_ = Prepared::no;
    play();
    const std::string blob = state();
    Zelvo_setStateInformation(handle(), blob.data(), static_cast<int>(blob.size()));
}

void Host::prepare(int sampleRate, int numInputs) {
    const ZelvoErrorCode result =
        Zelvo_prepareToPlay(handle(), sampleRate, numInputs, stream_.blockFrames, stream_.inputFormat,
                            stream_.outputFormat, ZELVO_KEEP_PRESET);
    // There are three outcomes. Success renews the record and the buffers. A parameter error
    // changes neither, so an earlier preparation still counts and the play below holds the
    // instance to it; before any preparation there are no buffers, and that play does nothing. Any
    // other error leaves the state unknown, and play then accepts whatever result a block gives.
    if (result == ZELVO_OK) {
        sampleRate_ = sampleRate;
        numInputs_ = numInputs;
        prepared_ = Prepared::yes;
        makeBuffers();
    } else if (result != ZELVO_ERROR_PARAMETER) {
        // An effect failed to prepare. The instance owes no result, but must still handle blocks safely, for
        // the channels that it now stands at.
        const ProcessorChain& chain = validateHandle(handle())->getProcessorChain();
        numInputs_ = chain.getNumInputChannels();
        prepared_ = Prepared::unknown;
        makeBuffers();
    }
    play();
}

void Host::makeBuffers() {
    // The output count is asked of the instance, so this has to follow the prepare call. The input
    // is filled once here, and every call until the next preparation gets the same samples.
    const int numOutputs = validateHandle(handle())->getNumOutputChannels();
    input_ = std::make_unique<HostBuffer>(stream_.inputFormat, numInputs_, stream_.blockFrames);
    input_->fillWithTestSignal(1.0f);
    output_ = std::make_unique<HostBuffer>(stream_.outputFormat, numOutputs, stream_.blockFrames);
}

void Host::refillOutput() {
    // When the library adds to the output, each block would otherwise pile onto the last, and the
    // level would climb through the test's own doing until it no longer passed for audio.
    if ((stream_.outputFormat & ZELVO_FORMAT_ADD) != 0)
        output_->fillWithTestSignal(kOutputBeforeAdding);
}

std::string Host::play(int blocks) {
    if (handle() == nullptr || input_ == nullptr)
        return {}; // never prepared: there are no buffers to hand over
    std::string played;
    // Rounded up, so at least the frames asked for are played: one block at a length of 480 takes
    // (1024 + 479) / 480 = 3 calls, or 1440 frames.
    const int calls = (blocks * kFramesAPlay + stream_.blockFrames - 1) / stream_.blockFrames;
    for (int call = 0; call < calls; ++call) {
        refillOutput();
        // The copy is made just for an instance that is not prepared, the one case that compares
        // it.
        const std::string before = prepared_ == Prepared::no ? output_->bytes() : std::string();
        const ZelvoErrorCode result =
            Zelvo_processBlock(handle(), input_->data(), output_->data(), stream_.blockFrames);
        if (prepared_ == Prepared::yes)
            require(result == ZELVO_OK, "a prepared instance processes every block");
        if (prepared_ == Prepared::no)
            require(result == ZELVO_ERROR_NOT_AVAILABLE && output_->bytes() == before,
                    "an instance that is not prepared processes nothing");
        if (result == ZELVO_OK) {
            output_->requireAudio();
            played += output_->bytes();
        }

        int latency = 0;
        Zelvo_getLatency(handle(), &latency);
        require(latency >= 0, "the latency is not negative");
    }
    return played;
}

void Host::loadPreset(int preset) {
    int before = -1;
    Zelvo_getLoadedPreset(handle(), &before);
    const bool loaded = Zelvo_loadPreset(handle(), preset) == ZELVO_OK;
    int after = -1;
    Zelvo_getLoadedPreset(handle(), &after);
    // A preset that the chain does not have is a fair input too: the load fails, and the preset
    // that counted before must still count.
    require(after == (loaded ? preset : before), "a preset counts as loaded exactly on success");
    if (loaded)
        play();
}

void Host::changePresets() {
    // Counts down from 2, so that preset 0 is tried last.
    for (int preset = kMaxPresets - 1; preset >= 0; --preset)
        loadPreset(preset);
}

void Host::changeControls() {
    constexpr std::pair<int, float> kMetaValues[] = {{1, 1.0f}, {2, -1.0f}, {3, 0.3f}, {4, -0.6f}};
    for (const auto& [id, value] : kMetaValues)
        Zelvo_setParameter(handle(), id, value);
    Zelvo_setVolume(handle(), 0.25f);
    play();
    // Disabled is not unprepared: a prepared instance must still report success for these blocks.
    Zelvo_setEnable(handle(), 0);
    play();
    Zelvo_setEnable(handle(), 1);
}

void Host::changeSingleEffects() {
    // Just 8 characters, so that a longer name meets the capacity passed with the buffer.
    std::array<char, 8> name{};
    const auto capacity = static_cast<int>(name.size());
    Zelvo_MultiBandEQ_enumPresets(handle(), 0, name.data(), capacity);
    Zelvo_Sonvale_enumFilters(handle(), 0, name.data(), capacity);
    Zelvo_SFX_enumPresets(handle(), 0, name.data(), capacity);

    // The calls run in the order written, all before any audio. A chain may lack some of these
    // effects, so errors are accepted, and one success is enough to play.
    const std::array results{Zelvo_MultiBandEQ_loadPreset(handle(), 0),
                             Zelvo_MultiBandEQ_setLevel(handle(), 1, 6.0f),
                             Zelvo_FadePlugin_doFadeOut(handle(), 5.0f),
                             Zelvo_Sonvale_loadFilter(handle(), 1), Zelvo_SFX_loadPreset(handle(), 1)};
    if (std::find(results.begin(), results.end(), ZELVO_OK) != results.end())
        play();
}

/// To a second instance of the configuration, prepared alike, and then from that to the dry signal.
void Host::crossfade() {
    // The twin is prepared with the rate and channels of the last success, which need not describe
    // this instance after a failed preparation.
    if (prepared_ != Prepared::yes)
        return;
    ZelvoObj* created = nullptr;
    const ZelvoErrorCode result = Zelvo_create(&created, configuration_);
    require(isValidHandle(result, created), "a handle is given exactly on success");
    // Owned from here so that it is destroyed on every return, and after the crossfade state,
    // which is freed at the end of the function while both instances still live.
    const std::unique_ptr<ZelvoObj, decltype(&Zelvo_destroy)> twin(created, Zelvo_destroy);
    if (twin == nullptr)
        return;
    require(Zelvo_prepareToPlay(twin.get(), sampleRate_, numInputs_, stream_.blockFrames, stream_.inputFormat,
                                stream_.outputFormat, ZELVO_KEEP_PRESET) == ZELVO_OK,
            "an instance prepares for what another of its configuration did");

    constexpr int kShortestFade = 4096;
    int from = 0;
    int to = 0;
    Zelvo_getLatency(handle(), &from);
    Zelvo_getLatency(twin.get(), &to);
    // Twice the difference in latency, but at least 4096: latencies of 0 and 512 give 4096, and 0
    // and 3000 give 6000. The limit covers two such fades; at 480 frames a block, 8192 / 480 + 2 =
    // 19 calls, where the 2 makes up for the rounding and leaves one to spare.
    const int fadeFrames = std::max(2 * std::abs(to - from), kShortestFade);
    const int calls = 2 * fadeFrames / stream_.blockFrames + 2;

    zelvort_crossfade_state* state = nullptr;
    require(zelvort_crossfade_init(&state, handle(), twin.get(), stream_.blockFrames) == ZELVORT_DONE,
            "two instances prepared alike can be crossfaded");
    require(crossfadeUntilFinished(state, calls) == ZELVORT_FINISHED, "a crossfade ends after its two fades");
    // The output is not refilled before the next call, so any write that changes it shows as a
    // difference.
    const std::string after = output_->bytes();
    require(zelvort_crossfade(state, input_->data(), output_->data(), stream_.blockFrames) ==
                    ZELVORT_FINISHED &&
                output_->bytes() == after,
            "a finished crossfade writes nothing");

    Zelvo_getLatency(twin.get(), &to);
    require(zelvort_crossfade_reinit(state, nullptr) == ZELVORT_DONE,
            "a crossfade can turn to the dry signal");
    // The dry signal has no latency, so the twin's whole latency stands where the difference stood
    // above: 3000 gives fades of 6000 frames and 12000 / 480 + 2 = 27 calls.
    const int dryCalls = 2 * std::max(2 * to, kShortestFade) / stream_.blockFrames + 2;
    require(crossfadeUntilFinished(state, dryCalls) == ZELVORT_FINISHED,
            "a crossfade ends after its two fades");
    zelvort_crossfade_free(state);
}

int Host::crossfadeUntilFinished(zelvort_crossfade_state* state, int maxCalls) {
    int result = ZELVORT_FADING;
    // When the calls run out first, the result is still the fading one, which the callers reject
    // as a crossfade that does not end.
    for (int call = 0; call < maxCalls && result == ZELVORT_FADING; ++call) {
        refillOutput();
        result = zelvort_crossfade(state, input_->data(), output_->data(), stream_.blockFrames);
        require(result == ZELVORT_FADING || result == ZELVORT_FINISHED, "a crossfade takes every block");
        output_->requireAudio();
    }
    return result;
}

std::string documentXml(const Bundle& document, bool stamped) {
    const auto root = parseDocument(document, stamped);
    return root == nullptr ? std::string() : xmlText(*root);
}

std::string xmlText(const juce::XmlElement& root) {
    return root.toString().toStdString();
}

bool packItems(const Bundle& document, juce::XmlElement& configuration) {
    // Checked before anything is added, so that a refusal leaves the element as it was. A chain of
    // 32 passes and one of 33 does not.
    const auto* processors = configuration.getChildByName("Processors");
    if (processors != nullptr && processors->getNumChildElements() > kMaxProcessors)
        return false;
    // The readers take the first element of a name, so these yield to the configuration's own.
    configuration.createNewChildElement("Assets")->addTextElement(packAssets(document));
    // Several mappings items each add an element, of which the first counts.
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
    // An absent attribute reads as empty text, so any root can be stamped. The order of the three
    // parts matters, since the hash is of their joined text. A value that the input brings is
    // kept, which lets a wrong one reach the library.
    const juce::String text =
        kIntegrityTag + root.getStringAttribute("checksum") + root.getStringAttribute("exportTime");
    if (!root.hasAttribute("validationHash"))
        root.setAttribute("validationHash", juce::MD5(text.toUTF8()).toHexString());
}

// A directory is listed in no fixed order; the set sorts the names, so the order does not depend
// on the file system.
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

void playFilterFile(std::string_view tag, const Bundle& input) {
    // Built at the first call and kept for the life of the process, so the tag of that call
    // decides for all later ones.
    static const Examples examples = examplesWith(tag); // a program has one format
    const auto& [name, document] = chooseExample(examples, input);
    const auto replaces = [tag](const Bundle::Item& item) { return hasElement(item.content, tag); };
    // The stream comes from the input; the constructor that takes a document alone would read the
    // example's own stream item instead.
    Host host(withFile(document, input.head, replaces), Stream::of(input));
    host.start();
    host.play(kFilterBlocks);
}

void playModuleFilter(std::initializer_list<std::string_view> types, const Bundle& input) {
    static const Examples examples = examplesOf(types); // a program has one format
    const auto& [name, document] = chooseExample(examples, input);
    // The slash ends the folder's name, so "sonvale_dsp/" does not take in a folder whose name
    // merely begins alike.
    const std::string folder = name + "/";
    const auto replaces = [&folder](const Bundle::Item& item) { return item.name.starts_with(folder); };
    Host host(withFile(document, input.head, replaces), Stream::of(input));
    host.start();
    host.play(kFilterBlocks);
}

} // namespace zelvo::fuzz
