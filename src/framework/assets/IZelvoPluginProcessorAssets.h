/// The store from which processors read presets and filters: a flat collection of named byte items.
/// Names are case-sensitive paths such as "Equalizer/Flat.xml". Every change sends a change message.
/// A store has no lock; it belongs to one instance and is used from that instance's control calls.
#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <vector>

class IZelvoPluginProcessorAssets : public juce::ChangeBroadcaster {
public:
    /// Null when there is no such item. Delete the stream before the item is changed or removed.
    virtual std::unique_ptr<juce::InputStream> createInputStream(const juce::String& name) const = 0;

    /// The item as UTF-8, or as UTF-16 after a byte-order mark; empty when there is no such item.
    juce::String readText(const juce::String& name) const;

    /// The item's bytes; empty when there is no such item.
    std::vector<uint8_t> readData(const juce::String& name) const;

    virtual bool exists(const juce::String& name) const = 0;

    /// The full names of the items that begin with `prefix`.
    virtual juce::StringArray listNames(const juce::String& prefix) const = 0;

    virtual bool writeFromFile(const juce::String& name, const juce::File& file) = 0;
    virtual bool writeFromStream(const juce::String& name, juce::InputStream& source) = 0;
    virtual bool writeData(const juce::String& name, const void* data, size_t numBytes) = 0;
    virtual bool writeText(const juce::String& name, const juce::String& text) = 0;
    virtual bool remove(const juce::String& name) = 0;

    /// True when at least one byte was copied. A missing source leaves the target alone.
    virtual bool copy(const juce::String& from, const juce::String& to) = 0;

    virtual void updateDigest() = 0;

    /// A fingerprint of the content, for telling stores apart; empty when the store keeps none.
    virtual const juce::String& getDigest() const = 0;
};
