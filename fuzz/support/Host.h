/// A host that makes an instance of a deciphered document and takes it through the C interface.
///
/// The document is the head of a bundle. Its items are the assets and the serialised mappings in plain form,
/// where mutations can reach them; they are packed here for a configuration that has none of its own.
#pragma once

#include "fuzz/support/Bundle.h"
#include "zelvo/zelvo.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <string>

namespace juce {
class XmlElement;
}

namespace zelvo::fuzz {

/// Every other item is an asset.
inline constexpr std::string_view kMappingsItem = "mappings";

class Host {
public:
    /// Of the document's last configuration.
    explicit Host(const Bundle& document);
    /// Of the last configuration of the document that the configuration manager holds.
    static Host ofLoadedDocument();

    /// Null when the library refused the document.
    ZelvoObj* handle() const { return handle_.get(); }

    /// Empty when the instance has none to give.
    std::string state() const;

    /// Prepares for the configuration's lowest rate and highest channel count, and plays a little.
    void start();
    /// Starts, uses every control with audio in between, and changes the stream.
    void exercise();

    /// Blocks of the test signal. Every sample that comes out must be finite.
    void play(int blocks = 1);

private:
    Host() = default;

    void create();
    void prepare(int sampleRate, int numInputs);
    void changePresets();
    void changeControls();
    void changeSingleEffects();

    std::unique_ptr<ZelvoObj, decltype(&Zelvo_destroy)> handle_{nullptr, Zelvo_destroy};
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

/// Plays `file` in one of the examples that have files with a `tag` element, in place of those.
void playFilterFile(std::string_view tag, std::string_view file);

/// Plays `file` in the example of one of these effects, in place of the files in the effect's own folder.
void playModuleFilter(std::initializer_list<std::string_view> types, std::string_view file);

} // namespace zelvo::fuzz
