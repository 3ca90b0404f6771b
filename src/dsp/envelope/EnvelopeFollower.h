/// A sample-by-sample amplitude envelope: peak hold, then release, then attack smoothing.
/// Levels are linear and times in milliseconds.
#pragma once

#include "dsp/envelope/Ballistics.h"

class EnvelopeFollower {
public:
    EnvelopeFollower() { setSampleRate(sampleRate_); }

    /// Lets go of the held peak, as `setHold` does.
    void setSampleRate(float sampleRate);
    void setAttack(float timeMs);
    void setRelease(float timeMs);
    void setHold(float timeMs);
    /// Added to the level, to keep the envelope away from 0.
    void setFloor(float level) { floor_ = level; }

    /// Returns to rest if the input has left the envelope infinite or NaN, from which it would never decay.
    void recover();

    /// The envelope of the loudest channel, over `numSamples` samples from `start`.
    void follow(const float* const* channels, int numChannels, int start, int numSamples, float* envelope);

    /// Smooths the waveform itself: with the attack time on the way up, the release time on the way down.
    void slew(const float* input, float* output, int numSamples);

private:
    float sampleRate_ = 44100.0f;
    float attackMs_ = 10.0f;
    float releaseMs_ = 30.0f;
    float holdMs_ = 22.0f;
    float floor_ = 0.01f;
    float attack_ = 1.0f;
    float release_ = 1.0f;
    zelvo::PeakHold hold_;
    float released_ = 0.0f;
    float output_ = 0.0f;
};
