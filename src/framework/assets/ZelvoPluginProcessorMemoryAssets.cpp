/*
 * Holds the items in a map sorted by name, together with a digest of their contents. The write
 * methods check requireWritable and then go through store; it and remove end in contentChanged,
 * which renews the digest and sends the change message. loadFromXml fills the map directly and
 * takes over the element's digest and the read-only flag. Output streams hand their bytes to store
 * when deleted, while input streams read straight from the map's blocks.
 */
#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"

#include "support/Log.h"
#include "support/RegularFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// Counts the slashes: "Flat.xml" has depth 0, "Equalizer/Flat.xml" depth 1.
auto depthOf(const juce::String& name) {
    const std::string_view text = name.toRawUTF8();
    return std::count(text.begin(), text.end(), '/');
}

/// Not a strict ordering, but hosts select presets and filters by their index in the list that it gives.
int compareAssetNames(const juce::String& first, const juce::String& second) {
    // Only a deeper first name gives -1. Thus "b/c" against "a" gives -1, but "a" against "b/c"
    // falls through to the text comparison and gives 0.
    if (depthOf(first) > depthOf(second))
        return -1;
    return first > second ? 1 : 0;
}

// addSorted wants an object with a compareElements member, which this supplies.
struct ListingOrder {
    static constexpr auto compareElements = compareAssetNames;
};

} // namespace

// Gathers the written bytes in its base class and stores them under the name on destruction.
class ZelvoPluginProcessorMemoryAssets::ItemWriter final : public juce::MemoryOutputStream {
public:
    ItemWriter(ZelvoPluginProcessorMemoryAssets& assets, juce::String name)
        : assets_(assets), name_(std::move(name)) {}

    ~ItemWriter() override {
        try {
            // A loadFromXml may have made the store read-only since the stream was created; the
            // bytes are then dropped. The test must precede store, which sets the item before
            // updateDigest would throw. Exceptions are caught because one leaving a destructor
            // would end the program.
            if (!assets_.isReadOnly())
                assets_.store(name_, getMemoryBlock());
        } catch (const std::exception& exception) {
            logMessage(kLogError, "cannot store asset %s: %s", name_.toRawUTF8(), exception.what());
        }
    }

private:
    ZelvoPluginProcessorMemoryAssets& assets_;
    juce::String name_;
};

bool ZelvoPluginProcessorMemoryAssets::loadFromXml(const juce::XmlElement* assetsElement, bool readOnly) {
    if (assetsElement == nullptr)
        return true;
    // Decoding into a separate map first means that a throw leaves the items, digest and flag as
    // they were.
    auto items = zelvo::decodeAssetArchive(assetsElement->getAllSubText());
    if (items)
        for (auto& [name, content] : *items)
            items_[name] = std::move(content);
    digest_ = assetsElement->getStringAttribute("md5");
    readOnly_ = readOnly;
    // updateDigest throws on a read-only store, so such a store without an "md5" keeps an empty
    // digest.
    if (digest_.isEmpty() && !readOnly_)
        updateDigest();
    return items.has_value();
}

void ZelvoPluginProcessorMemoryAssets::saveToXml(juce::XmlElement& parent) const {
    if (items_.empty())
        return;
    // Encoded before the child is created, so that a throw leaves the parent without a half-filled
    // element.
    const juce::String text = zelvo::encodeAssetArchive(items_);
    auto* element = parent.createNewChildElement("Assets");
    element->setAttribute("md5", digest_);
    element->addTextElement(text);
}

void ZelvoPluginProcessorMemoryAssets::clear() {
    requireWritable();
    items_.clear();
    digest_.clear();
}

std::unique_ptr<juce::OutputStream>
ZelvoPluginProcessorMemoryAssets::createOutputStream(const juce::String& name) {
    requireWritable();
    // The item exists, empty, from this moment; an item already there keeps its content until the
    // stream is deleted.
    items_.try_emplace(name);
    return std::make_unique<ItemWriter>(*this, name);
}

std::unique_ptr<juce::InputStream>
ZelvoPluginProcessorMemoryAssets::createInputStream(const juce::String& name) const {
    const auto item = items_.find(name);
    if (item == items_.end())
        return nullptr;
    // With false the stream refers to the map's own block instead of copying it, so the item must
    // outlive the stream unchanged.
    return std::make_unique<juce::MemoryInputStream>(item->second, false);
}

bool ZelvoPluginProcessorMemoryAssets::exists(const juce::String& name) const {
    return items_.contains(name);
}

juce::StringArray ZelvoPluginProcessorMemoryAssets::listNames(const juce::String& prefix) const {
    juce::StringArray names;
    // As the comparison is not strict, the result also depends on the order of insertion, here the
    // map's name order. Changing either the container or the way of sorting can shift the indices
    // that hosts use.
    ListingOrder order;
    for (const auto& [name, content] : items_)
        if (name.startsWith(prefix))
            names.strings.addSorted(order, name);
    return names;
}

bool ZelvoPluginProcessorMemoryAssets::writeFromFile(const juce::String& name, const juce::File& file) {
    requireWritable();
    const auto content = zelvo::readRegularFile(file.getFullPathName().toStdString());
    if (!content)
        return false;
    store(name, juce::MemoryBlock(content->data(), content->size()));
    return true;
}

bool ZelvoPluginProcessorMemoryAssets::writeFromStream(const juce::String& name, juce::InputStream& source) {
    // Checked before reading, so that a refused write consumes nothing from the source.
    requireWritable();
    juce::MemoryBlock content;
    source.readIntoMemoryBlock(content);
    store(name, std::move(content));
    return true;
}

bool ZelvoPluginProcessorMemoryAssets::writeData(const juce::String& name, const void* data,
                                                 size_t numBytes) {
    requireWritable();
    store(name, juce::MemoryBlock(data, numBytes));
    return true;
}

bool ZelvoPluginProcessorMemoryAssets::writeText(const juce::String& name, const juce::String& text) {
    // The extra byte is the zero that ends the UTF-8 text: "Flat" is stored as 5 bytes.
    return writeData(name, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
}

bool ZelvoPluginProcessorMemoryAssets::remove(const juce::String& name) {
    requireWritable();
    if (items_.erase(name) == 0)
        return false;
    contentChanged();
    return true;
}

bool ZelvoPluginProcessorMemoryAssets::copy(const juce::String& from, const juce::String& to) {
    requireWritable();
    const auto source = items_.find(from);
    if (source == items_.end())
        return false;
    // Copying an item onto itself stores nothing and sends no message. Otherwise `source` stays
    // valid through the insertion, as std::map keeps its iterators.
    if (from != to)
        store(to, source->second);
    return !source->second.isEmpty();
}

void ZelvoPluginProcessorMemoryAssets::updateDigest() {
    requireWritable();
    juce::String itemDigests;
    // Each item adds 32 hex digits, so two items give a text of 64, which is hashed again. Names
    // count only through the order that they impose.
    for (const auto& [name, content] : items_)
        itemDigests += juce::MD5(content).toHexString();
    digest_ = juce::MD5(itemDigests.toUTF8()).toHexString();
}

void ZelvoPluginProcessorMemoryAssets::requireWritable() const {
    if (readOnly_)
        throw std::runtime_error("asset is read-only");
}

// Callers check requireWritable first: the item is replaced before updateDigest makes its own
// check.
void ZelvoPluginProcessorMemoryAssets::store(const juce::String& name, juce::MemoryBlock content) {
    items_[name] = std::move(content);
    contentChanged();
}

void ZelvoPluginProcessorMemoryAssets::contentChanged() {
    // Renewed before the message, so that a listener comparing digests finds the new one.
    updateDigest();
    sendChangeMessage();
}
