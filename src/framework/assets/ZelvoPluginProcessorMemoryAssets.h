/// The asset store of an instance: items in memory, filled from the configuration's "Assets" element.
/// Every change to a read-only store throws std::runtime_error and changes nothing.
#pragma once

#include "framework/assets/AssetArchive.h"
#include "framework/assets/IZelvoPluginProcessorAssets.h"

class ZelvoPluginProcessorMemoryAssets : public IZelvoPluginProcessorAssets {
public:
    /// Adds the element's items, replacing those of the same name; a null element changes nothing.
    /// The element's "md5" is taken as it stands, not verified. False, with no item added, when the text
    /// holds no archive; text without a "." and entries that cannot be read throw and add nothing.
    bool loadFromXml(const juce::XmlElement* assetsElement, bool readOnly);

    /// Appends an "Assets" child, unless the store is empty.
    void saveToXml(juce::XmlElement& parent) const;

    bool isReadOnly() const { return readOnly_; }
    void clear();

    /// What is written becomes the item's content when the stream is deleted, which must be before the store
    /// is.
    std::unique_ptr<juce::OutputStream> createOutputStream(const juce::String& name);

    std::unique_ptr<juce::InputStream> createInputStream(const juce::String& name) const override;
    bool exists(const juce::String& name) const override;

    /// Names of equal depth ascend; deeper names go before the shallower ones that they follow.
    juce::StringArray listNames(const juce::String& prefix) const override;

    bool writeFromFile(const juce::String& name, const juce::File& file) override;
    bool writeFromStream(const juce::String& name, juce::InputStream& source) override;
    bool writeData(const juce::String& name, const void* data, size_t numBytes) override;

    /// Stores UTF-8 with a closing zero byte.
    bool writeText(const juce::String& name, const juce::String& text) override;

    bool remove(const juce::String& name) override;
    bool copy(const juce::String& from, const juce::String& to) override;

    /// The MD5 of the items' MD5 texts, joined in name order.
    void updateDigest() override;
    const juce::String& getDigest() const override { return digest_; }

private:
    class ItemWriter;

    void requireWritable() const;
    void store(const juce::String& name, juce::MemoryBlock content);
    void contentChanged();

    juce::String digest_;
    zelvo::AssetItems items_;
    bool readOnly_ = false;
};
