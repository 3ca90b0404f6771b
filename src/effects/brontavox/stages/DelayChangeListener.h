/// How a composite effect hears of the latency of its stages, on the thread that changed it.
#pragma once

class ZelvoPluginProcessor;

class DelayChangeListener {
public:
    virtual ~DelayChangeListener() = default;
    /// Follows every update of a stage's latency, also one that leaves it as it was.
    virtual void delayChanged(ZelvoPluginProcessor* source, int latencySamples) = 0;
};
