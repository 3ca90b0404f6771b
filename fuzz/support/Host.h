/// A host that makes an instance of a deciphered document and takes it through the C interface.
///
/// The document is the head of a bundle. Its items are the assets and the serialised mappings in plain form,
/// where mutations can reach them; they are packed here for a configuration that has none of its own.
#pragma once

#include "fuzz/support/Bundle.h"
#include "zelvo/zelvo.h"

#include <memory>
#include <set>

namespace zelvo::fuzz {

/// Every other item is an asset.
inline constexpr std::string_view kMappingsItem = "mappings";

class Host {
public:
    /// Of the document's last configuration.
    explicit Host(const Bundle& document);

    /// Null when the library refused the document.
    ZelvoObj* handle() const { return handle_.get(); }

    /// Empty when the instance has none to give.
    std::string state() const;

    /// Prepares for the configuration's lowest rate and highest channel count, and plays a little.
    void start();
    /// Starts, uses every control with audio in between, and changes the stream.
    void exercise();

private:
    void prepare(int sampleRate, int numInputs);
    void play();
    void changePresets();
    void changeControls();
    void changeSingleEffects();

    std::unique_ptr<ZelvoObj, decltype(&Zelvo_destroy)> handle_{nullptr, Zelvo_destroy};
};

/// The effects that have an example.
std::set<std::string> exampleNames();

/// The document fuzzer's seed of that example.
Bundle readSeedDocument(const std::string& name);

/// Plays `file` in one of the examples that have files with a `tag` element, in place of those.
void playFilterFile(std::string_view tag, std::string_view file);

} // namespace zelvo::fuzz
