/// Moves a running stream from one instance to another: the old one fades out while the new one fills its
/// delay, then the new one fades in. A null instance stands for the dry signal. Only starting and redirecting
/// allocate.
#pragma once

#include "zelvo/zelvo.h"

#include <juce_audio_basics/juce_audio_basics.h>

class Configuration;

/// `channels` channels of `frames` samples. Throws `std::bad_alloc` for more bytes than a pointer can
/// address: JUCE counts them modulo 2^32 on a 32-bit processor, and would allocate far too few.
juce::AudioBuffer<float> allocateAudio(int channels, int frames);

struct zelvort_crossfade_state {
public:
    /// The instances differ, and must outlive the state. Throws if they cannot share one input.
    zelvort_crossfade_state(Configuration* from, Configuration* to, int maxFrames);

    /// Fades out what is heard now, from its present gain. If this throws, nothing has changed.
    void redirect(Configuration* to);

    /// Returns `ZELVORT_FADING`, `ZELVORT_FINISHED` or `ZELVORT_REFUSED`.
    int process(const void* input, void* output, int frames);

private:
    /// How the host's buffers are laid out.
    struct Stream {
        int inputFormat;
        int outputFormat;
        int numInputChannels;
        int numOutputChannels;
        bool monoTarget;

        static Stream of(Configuration& instance);
    };

    void admit(Configuration* instance);
    void requireSameInput(Configuration& instance) const;
    void fadeOut(const void* input, void* output, int frames);
    void fadeIn(const void* input, void* output, int start, int frames);
    void render(Configuration* instance, const void* input, int start, int frames);
    void deliver(void* output, int start, int frames);
    float progress(int framesRemaining) const;

    Configuration* from_;
    Configuration* to_;
    Stream stream_;
    juce::AudioBuffer<float> scratch_;
    int fadeLength_; ///< Of each phase, in frames.
    int fadeOutRemaining_;
    int fadeInRemaining_;
};
