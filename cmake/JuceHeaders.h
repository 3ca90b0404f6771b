/// The precompiled header of every source that depends on JUCE.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_cryptography/juce_cryptography.h>

#include <span>
