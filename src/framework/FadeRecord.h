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
    /// While this is set, the end of the running fade starts a fade-in, which consumes the request.
    void setFadeInRequested(bool requested) { fadeInRequested_ = requested; }
    /// Drops the running fade, but not a request.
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
