/// What the dynamics blocks need of the processor that they are a part of.
#pragma once

#include <juce_core/juce_core.h>

class DynamicsOwner {
public:
    /// A band has set its latency, perhaps to the same value.
    virtual void updateLatency() = 0;
    /// For the log.
    virtual juce::String describe() const = 0;

protected:
    ~DynamicsOwner() = default;
};
