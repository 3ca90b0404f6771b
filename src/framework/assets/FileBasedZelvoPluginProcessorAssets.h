/// An asset store over a folder: each item is one file directly in it, with "\" for every "/" of its name.
/// It takes text only, keeps no digest and throws nothing.
#pragma once

#include "framework/assets/IZelvoPluginProcessorAssets.h"

#include <optional>

class FileBasedZelvoPluginProcessorAssets : public IZelvoPluginProcessorAssets {
public:
    /// Uses "ZelvoAudioPlugins" in the user's application-data location.
    FileBasedZelvoPluginProcessorAssets();

    /// Creates the folder when it does not exist.
    explicit FileBasedZelvoPluginProcessorAssets(juce::File root);

    std::unique_ptr<juce::InputStream> createInputStream(const juce::String& name) const override;
    bool exists(const juce::String& name) const override;

    /// In no particular order.
    juce::StringArray listNames(const juce::String& prefix) const override;

    bool writeFromFile(const juce::String&, const juce::File&) override { return false; }
    bool writeFromStream(const juce::String&, juce::InputStream&) override { return false; }
    bool writeData(const juce::String&, const void*, size_t) override { return false; }
    bool writeText(const juce::String& name, const juce::String& text) override;
    bool remove(const juce::String& name) override;
    bool copy(const juce::String& from, const juce::String& to) override;

    void updateDigest() override {}
    const juce::String& getDigest() const override { return noDigest_; }

private:
    /// Nothing for a name that would address something other than a file in the root.
    std::optional<juce::File> itemFile(const juce::String& name) const;

    bool replaceItem(const juce::String& name, const void* data, size_t numBytes);

    juce::File root_;
    juce::String noDigest_;
};
