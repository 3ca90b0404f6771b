/// make_seeds ASSETS: writes every fuzzer's first inputs from examples/effects, whose generated assets lie in
/// ASSETS. Each example is loaded and written back, so that a seed spells out every parameter.

#include "api/ZelvoObj.h"
#include "effects/mimo/MimoPreset.h"
#include "framework/XmlBlob.h"
#include "framework/assets/AssetArchive.h"
#include "fuzz/support/Container.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Modules.h"
#include "fuzz/support/Require.h"
#include "fuzz/support/StateChain.h"
#include "fuzz/support/Stream.h"
#include "modules/base/Processor.h"
#include "protos/tivel.pb.h"
#include "support/xml/GuardedXml.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace zelvo::fuzz;
namespace fs = std::filesystem;

namespace {

// Sets how many chains main makes, rounding up: ten examples give (10 + 3) / 4 = 3 chains. Dealt
// out in turn, they hold 4, 3 and 3 effects, so no chain exceeds this number.
constexpr size_t kEffectsInAChain = 4;
// A multiple of 3, so that the kept floats fill whole base64 groups: 24 floats are 96 bytes, which
// are exactly 128 digits without padding.
constexpr size_t kTaps = 24;

/// What the seeds of each fuzzer that plays take in turn, so that every sample format, with and without
/// adding, and blocks of many lengths are played from the start.
constexpr Stream kStreams[] = {
    {4100, 4100, 1024}, {1, 1, 480},         {4097, 8193, 64},   {2, 4098, 31},     {3, 8195, 4096},
    {4, 4, 1500},       {5, 8197, 256},      {6, 8198, 1000},    {4101, 4102, 333}, {4102, 4101, 1024},
    {1000, 9192, 512},  {4099, 12292, 2048}, {1000, 1000, 1024}, {4098, 8196, 7},   {4100, 12295, 960},
};

// The parts of a document kept as XML text, so that several examples can be joined by appending
// before the whole is put together.
struct Tuning {
    // Appends the effects, their settings for preset A, the mappings and the assets. The channel
    // counts and otherPresets of the other tuning are not taken over, so a chain that starts from
    // a default Tuning stays at 2 in and 2 out.
    void add(const Tuning& other) {
        processors += other.processors;
        preset += other.preset;
        mappings.MergeFrom(other.mappings);
        assets.insert(assets.end(), other.assets.begin(), other.assets.end());
    }

    // The input channels follow a fixed "1,", so "2" becomes the list "1,2". Preset A holds the
    // settings and B is empty, which gives a switch between presets something to do.
    Bundle toConfiguration() const {
        Bundle configuration{R"(<Configuration name="Seed" fs="48000,88200" numInputChannels="1,)" +
                                 inputChannels + R"(" numOutputChannels=")" + outputChannels +
                                 R"(" monoTarget="0">)",
                             assets};
        configuration.head += "<Processors>" + processors + "</Processors>";
        configuration.head += R"(<Presets><Preset name="A">)" + preset + R"(</Preset><Preset name="B"/>)" +
                              otherPresets + "</Presets>";
        // A tuning without mappings gets neither the Parameters element nor the mappings item. The
        // declared id 4 is the one after the ids 1 to 3 that mappingsFor hands out.
        if (mappings.mappings_size() > 0) {
            configuration.head +=
                R"(<Parameters><Parameter id="4" name="Loudness" defaultValue="0"/></Parameters>)";
            configuration.items.push_back({std::string(kMappingsItem), mappings.SerializeAsString()});
        }
        configuration.head += "</Configuration>";
        return configuration;
    }

    // Wraps only the head; the assets and the mappings item of the configuration stay in the
    // bundle as they are.
    Bundle toDocument() const {
        Bundle document = toConfiguration();
        document.head =
            R"(<Zelvo><ExportVersion major="3" minor="0" patch="9"/>)" + document.head + "</Zelvo>";
        return document;
    }

    std::string processors;
    std::string preset;
    std::string otherPresets;
    std::string inputChannels = "2";
    std::string outputChannels = "2";
    tivel::MapperConf mappings;
    std::vector<Bundle::Item> assets;
};

// A file that cannot be opened gives an empty string, not an error, so callers notice it only by
// what they do with the content.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A second seed of the same name for the same fuzzer replaces the first, so callers must build
// distinct names.
void writeSeed(const std::string& fuzzer, const std::string& name, const std::string& bytes) {
    const fs::path folder = fs::path(ZELVO_SEEDS_DIR) / fuzzer;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

/// With the next stream of the fuzzer's turn, and the other items, after what the input stands for. Bytes
/// that a bundle would split stay as they are.
void writePlayedSeed(const std::string& fuzzer, const std::string& name, Bundle seed) {
    // Counts separately for each fuzzer, starting at 0, so that each one walks through kStreams
    // from its beginning; its sixteenth seed takes the first of the 15 streams again.
    static std::map<std::string, size_t> turns;
    const Stream& stream = kStreams[turns[fuzzer]++ % std::size(kStreams)];
    seed.items.push_back({std::string(kStreamItem), stream.toText()});
    const std::string bytes = seed.toBytes();
    const Bundle read = Bundle::fromBytes(bytes);
    // Parses the bytes the way a fuzzer will. A head that contains what separates items would come
    // back shorter or with more items; then the head is written alone, without the stream and any
    // other item.
    const bool readBack = read.head == seed.head && read.items.size() == seed.items.size();
    writeSeed(fuzzer, name, readBack ? bytes : seed.head);
}

/// A filter file, played in its own example.
void writeFileSeed(const std::string& fuzzer, const std::string& name, const std::string& example,
                   const std::string& file) {
    // The example item tells the fuzzer which example to play the file in; writePlayedSeed adds
    // the stream after it.
    writePlayedSeed(fuzzer, name, Bundle{file, {{std::string(kExampleItem), example}}});
}

// Leaves out the parent's own tag and attributes, so that the text can be put inside another
// Preset element or joined to that of other examples.
std::string childrenAsText(const juce::XmlElement& parent) {
    std::string text;
    for (const auto* child : parent.getChildIterator())
        text += child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    return text;
}

// Copies with the explicit size, since a message is binary and may contain zero bytes.
std::string asMessage(const MimoPreset& preset) {
    juce::MemoryOutputStream message;
    preset.writeAsMessage(message);
    return {static_cast<const char*>(message.getData()), message.getDataSize()};
}

/// Cuts binary filters down to their first taps, which makes a seed a hundred times smaller and faster.
std::string withShortFilters(std::string file) {
    // 24 floats of 4 bytes are 96 bytes, and base64 takes 4 digits for 3 bytes, which makes 128
    // digits.
    constexpr size_t kBase64Digits = kTaps * sizeof(float) * 4 / 3;
    constexpr std::string_view kCount = "NbrOfTaps=\"";
    for (size_t at = file.find(kCount); at != file.npos; at = file.find(kCount, at + 1)) {
        // The data begins after the tag that carries the count, or, if another tag follows
        // directly, after that one.
        size_t start = file.find('>', at) + 1;
        if (file[file.find_first_not_of(" \n", start)] == '<') // the taps have an element of their own
            start = file.find('>', start) + 1;
        const size_t length = file.find('<', start) - start;
        // Leaves short data alone, and also data with a space or a bracket before its end, which
        // is not one unbroken run of base64 digits and could not be cut at a digit count.
        if (length <= kBase64Digits || file.find_first_of(" [", start) < start + length)
            continue;
        // The data is cut before the count is rewritten, because the count lies earlier in the
        // file and a change in its length would shift start. With 4096 taps, 21848 digits shrink
        // to 128 and the attribute changes from "4096" to "24"; the two must agree.
        file.erase(start + kBase64Digits, length - kBase64Digits);
        at += kCount.size();
        file.replace(at, file.find('"', at) - at, std::to_string(kTaps));
    }
    return file;
}

/// The same for a filter in the form of a message; any other file stays as it is.
std::string withShortMessageFilters(const std::string& file) {
    MimoPreset preset;
    try {
        // The stream reads from the string's own memory without a copy, which is fine as file
        // outlives it.
        juce::MemoryInputStream message(file.data(), file.size(), false);
        preset.readFromMessage(message);
    } catch (const std::runtime_error&) {
        // This is the usual way out for files of other kinds, which the message reader refuses by
        // throwing.
        return file;
    }
    // With no filter sets there is nothing to cut, so the original bytes are kept and not encoded
    // anew.
    if (!preset.filter || preset.filter->filterSets.empty())
        return file;
    for (MimoFilterSet& set : preset.filter->filterSets)
        for (auto& output : set.coefficients)
            for (auto& taps : output)
                taps.resize(std::min(taps.size(), kTaps));
    return asMessage(preset);
}

// Gathers the preset, the channel counts (2 where the attribute is missing) and the assets of one
// example, with filters already shortened. The preset is still as written by hand; writeSeedsOf
// replaces it by the spelled-out one.
Tuning readExample(const std::string& type, const fs::path& generatedAssets) {
    const fs::path folder = fs::path(ZELVO_EXAMPLES_DIR) / type;
    const auto preset = zelvo::parseXml(readFile(folder / "preset.xml"));
    require(preset != nullptr, "an example has a preset");
    Tuning tuning{.processors = R"(<Processor type=")" + type + R"("/>)",
                  .preset = childrenAsText(*preset),
                  .inputChannels = preset->getStringAttribute("inputChannels", "2").toStdString(),
                  .outputChannels = preset->getStringAttribute("outputChannels", "2").toStdString()};
    // Either folder may be missing. Each asset is named by its path relative to its own root, so
    // both folders share one set of names. The iteration order is unspecified, and with it the
    // index that writeSeedsOf puts into seed names.
    for (const fs::path& root : {folder / "assets", generatedAssets / type})
        if (fs::exists(root))
            for (const auto& entry : fs::recursive_directory_iterator(root))
                if (entry.is_regular_file())
                    tuning.assets.push_back({fs::relative(entry, root),
                                             withShortMessageFilters(withShortFilters(readFile(entry)))});
    return tuning;
}

std::string spelledOutPreset(Configuration& instance) {
    juce::XmlElement preset("Preset");
    instance.getProcessorChain().writeProcessorsToXml(&preset);
    // The documents made from a single example name their processor by type alone, so the
    // identifier that this instance was given must not stay in the preset. Only the first element
    // is treated, since an example has one processor.
    preset.getFirstChildElement()->removeAttribute("uuid");
    return childrenAsText(preset);
}

/// Leads the first few parameters through their ranges, each on a meta parameter of its own.
tivel::MapperConf mappingsFor(const ZelvoPluginProcessor& processor) {
    constexpr int kMaxMappings = 3;
    tivel::MapperConf all;
    for (const ModuleParameter& parameter : processor.getModuleParameters()) {
        if (all.mappings_size() == kMaxMappings)
            break;
        auto& mapping = *all.add_mappings();
        // The size already counts the mapping just added, so the meta parameters are numbered 1, 2
        // and 3.
        mapping.set_proxy_parameter_id(all.mappings_size());
        mapping.set_module_instance_id(processor.getModuleId());
        mapping.set_module_parameter_id(parameter.id);
        for (const float position : {-1.0f, 1.0f}) {
            auto& point = *mapping.add_proxy_to_module();
            // Two points span the whole range: for a parameter from -12 to 12, the position -1
            // gives -12 and 1 gives 12.
            point.set_proxy_value(position);
            point.set_module_value(position < 0 ? parameter.minimum : parameter.maximum);
        }
    }
    return all;
}

// Builds the form that argumentsOf in the module fuzzer reads: the letter, then each number after
// a space, as in the letter followed by " 2 2 48000 256". Binary content travels as the item's
// content.
Bundle::Item call(Call letter, std::initializer_list<int> arguments, std::string content = {}) {
    std::string name(1, static_cast<char>(letter));
    for (const int argument : arguments)
        name += " " + std::to_string(argument);
    return {name, std::move(content)};
}

// Kept apart because the module fuzzer stops requiring finite output once a parameter blob is
// accepted, so the others have to come first in a seed.
struct BlobCalls {
    /// Switches, filters and the rest, then the blobs that hold parameters.
    std::vector<Bundle::Item> others, parameters;
};

/// Sets what the example's module reads back, and every other blob that it knows as an empty one.
BlobCalls blobCalls(zdsp::Processor& processor) {
    constexpr int kLastBlobId = 2000;
    constexpr int kCapacity = 4096;
    ResourceMap resources;
    processor.getDefaultResources(resources);

    BlobCalls calls;
    // The ids are tried out on an instance of its own, so that the empty blobs do not disturb the
    // example's processor. The caller must have checked that findModule knows the module, since
    // the result is used unchecked here.
    const zdsp::ModuleInstance fresh(findModule(processor.getModuleId(), nullptr, {})->factory);
    for (int id = 1; id <= kLastBlobId; ++id) {
        // Any other status, even a refusal of the empty blob, means that the module knows the id.
        if (fresh.ops().set_param(fresh.get(), id, "", 0) == ZDSP_ERR_UNKNOWN_PARAM)
            continue;
        // A default resource is preferred; without one, the lookup creates an empty blob, which is
        // then filled from the processor's current value. If that fails too, whatever it left
        // behind is cleared and the seed sends an empty blob.
        std::vector<std::uint8_t>& blob = resources["defaults/" + std::to_string(id)];
        if (blob.empty() && !processor.getModuleParam(id, blob))
            blob.clear();
        std::vector<Bundle::Item>& list = isParameterBlob(id) ? calls.parameters : calls.others;
        list.push_back(call(Call::setParam, {id}, {blob.begin(), blob.end()}));
        list.push_back(call(Call::getParam, {id, kCapacity}));
    }
    return calls;
}

// Writes two seeds: one builds the module with its default limits and sets blobs after prepare,
// the other brings a static blob and limits and sets them before prepare.
void writeModuleSeeds(const std::string& type, zdsp::Processor& processor) {
    const int id = processor.getModuleId();
    require(findModule(id, nullptr, {}).has_value(), "fuzz/support/Modules.cpp lists every module");
    // The bytes of the float 0.5 in little-endian order. The length must be given, because the
    // text starts with zeros and would otherwise end up empty.
    const std::string half("\0\0\0\x3f", sizeof(float));
    const auto& parameters = processor.getModuleParameters();
    const auto prepare = call(Call::prepare, {2, 2, 48000, 256});
    const auto process = call(Call::process, {256});
    const auto blobs = blobCalls(processor);

    // A block with the filters and switches alone, since the fuzzer requires finite output only until
    // parameters are set.
    Bundle seed{.items = {call(Call::build, {id}), prepare}};
    seed.items.insert(seed.items.end(), blobs.others.begin(), blobs.others.end());
    seed.items.push_back(process);
    seed.items.insert(seed.items.end(), blobs.parameters.begin(), blobs.parameters.end());
    seed.items.insert(seed.items.end(),
                      {process, call(Call::setFloat, {parameters.empty() ? 1 : parameters.back().id}, half),
                       process, call(Call::setFloat, {258}, half), process, call(Call::reset, {}), process});
    writeSeed("module", type, seed.toBytes());

    // The static messages all begin with counts: field 1 is 8, field 2 is 2.
    Bundle staticSeed{.head = "\x08\x08\x10\x02", .items = {call(Call::build, {id, 2, 2, 256})}};
    for (const auto* list : {&blobs.others, &blobs.parameters})
        staticSeed.items.insert(staticSeed.items.end(), list->begin(), list->end());
    // The second prepare changes channels, rate and block length on the same instance, after audio
    // has already run through it.
    staticSeed.items.insert(staticSeed.items.end(),
                            {prepare, process, process, call(Call::prepare, {1, 1, 44100, 128}), process});
    writeSeed("module", type + "-static", staticSeed.toBytes());
}

void writeFilterSeeds(const std::string& type, const std::string& name, const std::string& file) {
    constexpr std::pair<const char*, const char*> kFormats[] = {
        {"quav", "Quav"}, {"mimo", "MIMO"}, {"sfx", "SFX"}, {"filter_bank", "Filterbank"}};
    // Assets that are not XML, such as filters in message form, are left to writeModuleFilterSeed.
    const auto root = zelvo::parseXml(file.data(), file.size());
    if (root == nullptr)
        return;
    // A file with several of these elements becomes a seed for each matching fuzzer, under the
    // same name in different folders.
    for (const auto& [fuzzer, tag] : kFormats)
        if (root->getChildByName(tag) != nullptr)
            writeFileSeed(fuzzer, name, type, file);
    if (root->getChildByName("Quav") != nullptr)
        writePlayedSeed("custom_filter", name, Bundle{file});

    // The same filters as a module's filter preset, the form in which the library takes them.
    if (root->getChildByName("MIMO") != nullptr) {
        MimoPreset preset;
        preset.readFromXml(*root);
        // Only a filter with a smoothing lag is turned into a message; others give no such seed.
        if (preset.filter && preset.filter->hasSmoothingLag())
            writeFileSeed("mimo_preset", name + "-message", "sfx_dsp", asMessage(preset));
    }
}

/// The deciphered document, and for two examples also its gzip stream and its enciphered form.
void writeContainerSeeds(const std::string& type, const Bundle& document) {
    writePlayedSeed("container", type, Bundle{documentXml(document, false)});
    if (type == "Sonvale" || type == "safelimiter_dsp") {
        const std::string gzipped = gzip(documentXml(document, true));
        writePlayedSeed("container", type + "-gzip", Bundle{gzipped});
        writePlayedSeed("container", type + "-enciphered", Bundle{encipher(gzipped)});
    }
}

/// The binary filters of the module processors, each from its own folder.
void writeModuleFilterSeed(const std::string& type, const std::string& name, const std::string& content) {
    constexpr std::pair<const char*, const char*> kFuzzers[] = {
        {"sonvale_dsp", "sonvale_set"}, {"sfx_dsp", "mimo_preset"}, {"Wyndolar2", "mimo_preset"}};
    // The asset has to lie in a folder named like the module: "sfx_dsp/a.bin" of sfx_dsp becomes
    // the seed "sfx_dsp-a.bin" for mimo_preset.
    for (const auto& [owner, fuzzer] : kFuzzers)
        if (type == owner && name.starts_with(type + "/"))
            writeFileSeed(fuzzer, type + "-" + fs::path(name).filename().string(), type, content);
}

/// Returns the tuning of the document seed.
Tuning writeSeedsOf(const std::string& type, const fs::path& generatedAssets) {
    // The example is loaded once with its handwritten preset, and the running instance then
    // supplies the full preset and the mappings. Both must be in the tuning before the document is
    // built below, as the seeds and the chains in main are made from them.
    Tuning tuning = readExample(type, generatedAssets);
    Host host(tuning.toDocument());
    require(host.handle() != nullptr, "an example loads");
    host.start();
    Configuration& instance = *validateHandle(host.handle());
    tuning.preset = spelledOutPreset(instance);
    tuning.mappings = mappingsFor(*instance.getProcessor(0));

    const Bundle document = tuning.toDocument();
    writePlayedSeed("document", type, document);
    writePlayedSeed("external", type, tuning.toConfiguration());
    writeContainerSeeds(type, document);
    writeSeed("state", type, host.state());
    for (size_t index = 0; index < tuning.assets.size(); ++index) {
        const auto& [name, content] = tuning.assets[index];
        writeFilterSeeds(type, type + "-" + std::to_string(index), content);
        writeModuleFilterSeed(type, name, content);
    }
    // Other kinds of processor have no function table to call and so get no module seeds.
    if (auto* processor = dynamic_cast<zdsp::Processor*>(instance.getProcessor(0)))
        writeModuleSeeds(type, *processor);
    return tuning;
}

/// With what no example has: modes, and an archive as the packing tool writes it.
void writePackedSeed(const Tuning& tuning) {
    const zelvo::AssetItems items{{"Folder/Item.xml", juce::MemoryBlock(100, true)}};
    Bundle document = tuning.toDocument();
    // The insertion needs the literal <Processors> tag, which toConfiguration writes in every
    // case; if its spelling changed there, insert would throw. The archive holds one item of 100
    // zero bytes.
    document.head.insert(document.head.find("<Processors>"),
                         "<Assets>" + zelvo::encodeAssetArchive(items).toStdString() + "</Assets>" +
                             R"(<Modes><Mode name=""><Parameter id="1" value="0.5"/></Mode></Modes>)");
    writePlayedSeed("document", "packed", document);
}

/// The document of fuzz_state, and the states of its presets, one of them with the index left out.
void writeStateSeeds(const std::map<std::string, Tuning>& tunings) {
    Tuning chain;
    // Every type of the state chain must be among the examples, since at() throws for a missing
    // one.
    for (const std::string_view type : kStateChainTypes)
        chain.add(tunings.at(std::string(type)));
    // The elements gathered by add carry no uuid. They are replaced by ones with fixed identifiers
    // in the same order, so that a saved state can be matched to the same processors each time the
    // document is loaded.
    chain.processors.clear();
    for (size_t index = 0; index < std::size(kStateChainTypes); ++index)
        chain.processors += R"(<Processor type=")" + std::string(kStateChainTypes[index]) + R"(" uuid=")" +
                            stateChainUuid(index) + R"("/>)";
    // Preset C holds settings for the first effect alone, beside the complete A and the empty B.
    chain.otherPresets =
        R"(<Preset name="C">)" + tunings.at(std::string(kStateChainTypes[0])).preset + "</Preset>";
    const Bundle document = chain.toDocument();
    writeSeed("document", std::string(kStateChainDocument), document.toBytes());

    Host host(document);
    require(host.handle() != nullptr, "the state chain loads");
    host.start();
    // The same host goes from preset to preset, so each state is taken after a switch within a
    // running instance.
    for (int preset = 0; preset < kStateChainPresets; ++preset) {
        require(Zelvo_loadPreset(host.handle(), preset) == ZELVO_OK, "every preset of the state chain loads");
        writeSeed("state", "chain-" + std::to_string(preset), host.state());
    }
    const juce::MemoryBlock keeping = zelvo::makeXmlBlob(juce::XmlElement("ZelvoStateInfo"));
    writeSeed("state", "chain-keeping-the-preset", keeping.toString().toStdString());
}

} // namespace

// Clears the old seeds, then writes those of each example while dealing its tuning out to a chain.
// The chains and the state seeds come last because they need the finished tunings. The argument is
// checked first, so a wrong call deletes nothing.
int main(int argc, char** argv) {
    require(argc == 2, "the folder of the generated assets is given");
    fs::remove_all(ZELVO_SEEDS_DIR);
    const std::set<std::string> types = exampleNames();

    std::vector<Tuning> chains((types.size() + kEffectsInAChain - 1) / kEffectsInAChain);
    std::map<std::string, Tuning> tunings;
    size_t count = 0;
    for (const std::string& type : types) {
        // Refers to the copy in the map, which stays in place as further examples are added.
        const Tuning& tuning = tunings[type] = writeSeedsOf(type, argv[1]);
        chains[count++ % chains.size()].add(tuning);
        if (type == "safelimiter_dsp")
            writePackedSeed(tuning);
    }
    for (size_t index = 0; index < chains.size(); ++index)
        writePlayedSeed("document", "chain-" + std::to_string(index), chains[index].toDocument());
    writeStateSeeds(tunings);
}
