/// A linear fade between processed sound and bypassed sound or silence, advanced block by block.
/// A fade that is reversed goes on from the gain it has reached.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class FadeRecord {
public:
    /// Fading in leads to the processed sound.
    enum class State { steady, fadingIn, fadingOut };

    explicit FadeRecord(float timeMs) : timeMs_(timeMs) {}

    /// Until this is called, and at a rate of 0, a fade has no length and ends at once.
    void setSampleRate(double sampleRate);

    void fadeIn() { headFor(State::fadingIn); }
    void fadeOut() { headFor(State::fadingOut); }
    /// A fade-out whose end starts a fade-in, so that filters can be changed in between. Any other fade, and
    /// `stop`, cancels that fade-in.
    void fadeOutAndIn();
    void stop();

    State getState() const { return state_; }
    bool isFadeInRequested() const { return fadeInRequested_; }
    /// In samples.
    int getLength() const { return length_; }

    /// Ramps `processed`, and adds `bypassed`, if given, with the complementary ramp. True while a fade runs
    /// on into the next block.
    bool applyFadeRamp(juce::AudioBuffer<float>& processed,
                       const juce::AudioBuffer<float>* bypassed = nullptr);

private:
    void headFor(State direction);
    float processedGainAt(int position) const;
    bool finish();

    float timeMs_;
    int length_ = 0;
    int position_ = 0;
    State state_ = State::steady;
    bool fadeInRequested_ = false;
};
