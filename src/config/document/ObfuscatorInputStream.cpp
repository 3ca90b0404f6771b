#include "config/document/ObfuscatorInputStream.h"

#include <algorithm>

namespace utility::obfuscator {
namespace {

constexpr int kVersionOffset = 2;
constexpr int kDataOffset = 11;
constexpr uint8_t kFormatVersion = 1;

} // namespace

InputStream::InputStream(juce::InputStream* source, bool ownsSource) : source_(source, ownsSource) {
    source_->setPosition(kVersionOffset);
    const auto version = static_cast<uint8_t>(source_->readByte());
    if (version != kFormatVersion)
        throw InputStreamUndefinedVersion(version);
    key_ = static_cast<uint64_t>(source_->readInt64BigEndian());
}

juce::int64 InputStream::getTotalLength() {
    return source_->getTotalLength() - kDataOffset;
}

bool InputStream::isExhausted() {
    return source_->isExhausted();
}

int InputStream::read(void* buffer, int maxBytes) {
    const juce::int64 start = getPosition();
    const int numRead = source_->read(buffer, maxBytes);
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < numRead; ++i)
        bytes[i] ^= keyByteAt(start + i);
    return numRead;
}

juce::int64 InputStream::getPosition() {
    return source_->getPosition() - kDataOffset;
}

bool InputStream::setPosition(juce::int64 position) {
    return source_->setPosition(std::max<juce::int64>(position, 0) + kDataOffset);
}

/// The key's bytes take turns from the least significant up; its own value chooses which goes first.
uint8_t InputStream::keyByteAt(juce::int64 position) const {
    const uint64_t index = (key_ + static_cast<uint64_t>(position)) % sizeof key_;
    return static_cast<uint8_t>(key_ >> (8 * index));
}

} // namespace utility::obfuscator
