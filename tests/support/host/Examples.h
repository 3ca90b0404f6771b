/// The folders of examples/effects, and examples/phone, as tunings. Their READMEs describe them.
#pragma once

#include "tests/support/host/TestHost.h"

#include <string>

namespace zelvo::test {

struct EffectExample {
    Tuning tuning; ///< The effect alone. Besides "Main" it has an empty preset, "Defaults".
    int inputChannels = 2;
    bool transparent = false; ///< The effect only delays the sound, or waits for a command.
};

/// Throws when the type has no folder, or its preset does not name it.
EffectExample loadExample(const std::string& typeName);

/// Where the build packed examples/phone, with "Speaker", "Headphones" and "Mono speaker".
const char* phoneDocument();

/// A bass line, chords and drum hits that peak near full scale, a little different on each channel.
Channels musicLike(int channels, size_t length, double sampleRate = 48000);

} // namespace zelvo::test
