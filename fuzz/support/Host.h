/// A host that makes an instance of a deciphered document and takes it through the C interface.
///
/// The document is the head of a bundle. Its items are the assets and the serialised mappings in plain form,
/// where mutations can reach them; they are packed here for a configuration that has none of its own. An
/// item "stream" gives the sample formats and the block length (Stream.h).
#pragma once

#include "fuzz/support/Bundle.h"
#include "fuzz/support/HostBuffer.h"
#include "fuzz/support/Stream.h"
#include "zelvo/zelvo.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <string>

namespace juce {
class XmlElement;
}

namespace zelvo::fuzz {

inline constexpr std::string_view kMappingsItem = "mappings";
/// Names the example in which a filter file is played.
inline constexpr std::string_view kExampleItem = "example";
/// Whether an item is an asset of the document: all are but these.
bool isAssetItem(std::string_view name);

class Host {
public:
    /// Of the document's last configuration, played as the document's stream item says.
    explicit Host(const Bundle& document) : Host(document, Stream::of(document)) {}
    Host(const Bundle& document, const Stream& stream);
    /// Of the last configuration of the document that the configuration manager holds.
    static Host ofLoadedDocument(const Stream& stream = {});

    /// Null when the library refused the document.
    ZelvoObj* handle() const { return handle_.get(); }

    /// Empty when the instance has none to give.
    std::string state() const;

    /// Prepares for the configuration's lowest rate and highest channel count, and plays a little.
    void start();
    /// Starts, uses every control with audio in between, crossfades to another instance and back to the
    /// dry signal, and changes the stream.
    void exercise();

    /// 1024 frames of the test signal for each block, in blocks of the stream's length, and returns what
    /// came out. While the instance is prepared, every block must be processed and all that comes out be
    /// audio; while it is not, none may be, and the output stays as it was.
    std::string play(int blocks = 1);

    /// Loads a preset as a host does, and plays a block if it loaded.
    void loadPreset(int preset);

private:
    explicit Host(const Stream& stream) : stream_(stream) {}

    void create();
    void prepare(int sampleRate, int numInputs);
    /// The host's buffers for the prepared stream.
    void makeBuffers();
    /// Gives the output what a host has there before a block, which matters where the library adds to it.
    void refillOutput();
    void changePresets();
    void changeControls();
    void changeSingleEffects();
    void crossfade();
    /// Crossfade blocks until one reports the end, at most `maxCalls`.
    int crossfadeUntilFinished(zelvort_crossfade_state* state, int maxCalls);

    Stream stream_;
    int configuration_ = -1;
    std::unique_ptr<ZelvoObj, decltype(&Zelvo_destroy)> handle_{nullptr, Zelvo_destroy};
    /// Of the last prepare that succeeded.
    int sampleRate_ = 0;
    int numInputs_ = 0;
    /// Unknown after a prepare that an effect failed.
    enum class Prepared { no, yes, unknown } prepared_ = Prepared::no;
    std::unique_ptr<HostBuffer> input_, output_;
};

/// The document's root as the library gets it after deciphering: its configurations hold the bundle's items,
/// and, with `stamped`, the root has an integrity value. Empty when the head is not XML.
std::string documentXml(const Bundle& document, bool stamped);

/// Puts the bundle's items into a configuration element. False, with nothing changed, for a chain long
/// enough to make a run slow.
bool packItems(const Bundle& document, juce::XmlElement& configuration);

/// The element as a file holds it. JUCE cannot write a single line when text stands before an element.
std::string xmlText(const juce::XmlElement& root);

/// Gives a root without an integrity value the one that this build's keys give its attributes.
void stamp(juce::XmlElement& root);

/// The effects that have an example.
std::set<std::string> exampleNames();

/// The document fuzzer's seed of that example.
Bundle readSeedDocument(const std::string& name);

/// Plays the head of the input, a filter file, in one of the examples that have files with a `tag` element,
/// in place of those: the one that the input's "example" item names, or the first. It is played as the
/// input's stream item says.
void playFilterFile(std::string_view tag, const Bundle& input);

/// Plays the head of the input in the example of one of these effects, chosen as above, in place of the
/// files in the effect's own folder.
void playModuleFilter(std::initializer_list<std::string_view> types, const Bundle& input);

} // namespace zelvo::fuzz
