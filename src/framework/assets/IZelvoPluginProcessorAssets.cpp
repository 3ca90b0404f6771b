/*
 * Reads a whole item through the stream that the store's createInputStream supplies, so a store
 * implements only that one method for reading.
 */
#include "framework/assets/IZelvoPluginProcessorAssets.h"

juce::String IZelvoPluginProcessorAssets::readText(const juce::String& name) const {
    const auto stream = createInputStream(name);
    return stream ? stream->readEntireStreamAsString() : juce::String();
}

std::vector<uint8_t> IZelvoPluginProcessorAssets::readData(const juce::String& name) const {
    juce::MemoryBlock content;
    if (const auto stream = createInputStream(name))
        stream->readIntoMemoryBlock(content);
    const auto* bytes = static_cast<const uint8_t*>(content.getData());
    // With no stream the block stays empty and both pointers are equal, which gives an empty
    // vector.
    return {bytes, bytes + content.getSize()};
}
