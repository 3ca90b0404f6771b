/// A processor that a test programs and observes.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

#include <functional>
#include <optional>

namespace zelvo::test {

// The overrides forward to hooks that a test assigns. The counters go up before their hook runs,
// so a call that throws is counted too.
class FakeProcessor : public ZelvoPluginProcessor {
public:
    explicit FakeProcessor(IZelvoPluginProcessorAssets* assets = nullptr, int orderMajor = 1)
        : ZelvoPluginProcessor(assets, "Fake", orderMajor, 0, false) {
        buildParameterIndex();
    }

    /// For the registry.
    static std::unique_ptr<ZelvoPluginProcessor> create(IZelvoPluginProcessorAssets* assets) {
        return std::make_unique<FakeProcessor>(assets);
    }

    void declareParams() override {}
    void endParamsUpdate() override { onPreset(); }

    bool keepsRecursiveState() const override { return keepsState; }
    // Asks for as many outputs as inputs unless the test sets wantedOutputs; the chain may still
    // grant fewer.
    int getOutputChannelCount(int inputChannels, int) override {
        return wantedOutputs.value_or(inputChannels);
    }
    void prepareToPlay(double, int) override {
        ++prepares;
        onPrepare();
    }
    void releaseResources() override {}
    void reset() override {
        ++resets;
        onReset();
    }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { onBlock(buffer); }

    // The hooks begin as lambdas that do nothing, because calling an empty std::function throws
    // std::bad_function_call; a test must not set one to nullptr.
    std::function<void()> onPreset = [] {};
    std::function<void()> onPrepare = [] {};
    std::function<void()> onReset = [] {};
    std::function<void(juce::AudioBuffer<float>&)> onBlock = [](juce::AudioBuffer<float>&) {};
    std::optional<int> wantedOutputs;
    bool keepsState = true;
    int prepares = 0;
    int resets = 0;
};

} // namespace zelvo::test
