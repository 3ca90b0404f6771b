/// Reads data that was XORed with a repeating 8-byte key, which is stored in front of it.
/// That keeps the key archive from the eyes of `strings`; it is no cipher.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <stdexcept>

namespace utility::obfuscator {

struct InputStreamUndefinedVersion : std::runtime_error {
    explicit InputStreamUndefinedVersion(uint8_t foundVersion)
        : std::runtime_error("undefined obfuscator version"), version(foundVersion) {}

    uint8_t version;
};

/// The source holds two unused bytes, the format version (1), the key (big-endian) and then the data.
class InputStream final : public juce::InputStream {
public:
    /// Throws InputStreamUndefinedVersion for any other format version.
    InputStream(juce::InputStream* source, bool ownsSource);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read(void* buffer, int maxBytes) override;
    juce::int64 getPosition() override;
    bool setPosition(juce::int64 position) override;

private:
    uint8_t keyByteAt(juce::int64 position) const;

    juce::OptionalScopedPointer<juce::InputStream> source_;
    uint64_t key_ = 0;
};

} // namespace utility::obfuscator
