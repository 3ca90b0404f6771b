/// Moves frames between the host's buffers, in any `ZelvoSampleFormat`, and the engine's float channels.
/// Starts count frames, and `channels` is always the host's count. Runs on the audio thread.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/// Fills frames of `target` from the host's input. With `monoTarget`, channel 0 gets the channels' average.
/// Returns 0, or 1 with nothing converted for an unsupported format or a target that is too small.
/// Where `allSane` is given, it is cleared when a sample written is not audio (`areSaneSamples`), and left
/// as it is otherwise. Samples of an integer format always are audio; float input, and a JUCE buffer's, is
/// looked at as it is copied or once it is in the target, and for a mono target its average is.
int convertFromSampleFormat(juce::AudioBuffer<float>& target, int format, const void* source, int frames,
                            int targetStart, int sourceStart, int channels, bool monoTarget,
                            bool* allSane = nullptr);

/// Writes or adds frames of `source` to the host's output. With `monoTarget`, channel 0 feeds every channel.
/// Returns 0, or 1 with nothing converted for an unsupported format or a source that is too small. Sums of
/// floats are limited to magnitudes below `kFirstMagnitudeNotAudio`, as sums of integers are to their range,
/// and a sum that is not a number becomes 0.
int convertToSampleFormat(const juce::AudioBuffer<float>& source, int format, void* destination, int frames,
                          int destinationStart, int sourceStart, int channels, bool monoTarget);

/// Whether frames `start` to `start + frames - 1` of the first `channels` channels of `block` are audio
/// (`areSaneSamples`). Where they are not, those frames of every channel are cleared.
bool silenceUnlessAudio(juce::AudioBuffer<float>& block, int start, int frames, int channels);
