/// A processor with one of everything, which writes down the hooks that run.
#pragma once

#include "framework/ParamContainer.h"
#include "tests/support/Parameters.h"

#include <array>
#include <string>
#include <vector>

namespace zelvo::test {

using Events = std::vector<std::string>;

// Prints the enumerator's number, which the expected event lists spell out; renumbering
// ChangeSource would break them.
inline std::string describe(int index, PluginParameters::ChangeSource source) {
    return std::to_string(index) + " from " + std::to_string(static_cast<int>(source));
}

// Keeps a reference to the log of its owner, which must outlive it. Its entries do not tell which
// band wrote them.
struct Band : PluginParameters::ParamGroup {
    explicit Band(Events& log) : ParamGroup("band"), events(log) {}

    void declareParams() override { addFloatParam(0, "freq", frequencyHz, 0.0f, 1000.0f); }
    void paramChanged(int index, ChangeSource source) override {
        events.push_back("band " + describe(index, source));
    }
    void endParamsUpdate() override { events.emplace_back("band end"); }

    Events& events;
    float frequencyHz = 100.0f;
};

struct SampleTree : ZelvoPluginProcessor {
    // These are the indices passed to the add calls, so the enumerators must follow the order in
    // declareParams. Groups are counted separately from parameters.
    enum { kOn, kMode, kGain, kLevel, kPath, kStateOnly, kPresetOnly, kUnstored };
    enum { kLow, kHigh, kGains, kMix };
    enum class Mode { off, soft, hard };

    explicit SampleTree(bool forcedMode = false) : ZelvoPluginProcessor(nullptr, "Tree", 1, 2, forcedMode) {
        // Called here and not from a base constructor, because only now do the members hold their
        // initial values and virtual calls reach the overrides below.
        buildParameterIndex();
    }

    void declareParams() override {
        addBoolParam(kOn, "on", on);
        addIntParam(kMode, "mode", mode, 0, 2);
        addFloatParam(kGain, "gain", gainDb, -12.0f, 12.0f);
        // The repeated name is deliberate: it makes the tests cover the ":2" suffix in XML and
        // host names, as the two bands do for groups.
        addLogFloatParam(kLevel, "gain", level, 0.001f, 1.0f);
        addStringParam(kPath, "path", path, {.hostVisible = false});
        // This parameter and the next two differ in storage only: one is held by states, one by
        // presets and one by neither.
        addIntParam(kStateOnly, "s", stateOnly, 0, 4, {.hostVisible = false, .stored = Stored::inState});
        addIntParam(kPresetOnly, "p", presetOnly, 0, 4, {.hostVisible = false, .stored = Stored::inPresets});
        addIntParam(kUnstored, "u", unstored, 0, 4, {.hostVisible = false, .stored = Stored::nowhere});
        addGroup(kLow, low);
        addGroup(kHigh, high);
        // The active count is passed by address, so a test can change numActive after
        // construction.
        addFloatParamArray(kGains, "gains", gains, 0.0f, 9.0f, {.count = &numActive, .skipInactive = true});
        // The matrix gets a pointer to each row and the number of columns, and refers to the cells
        // in mix without owning them.
        addBoolParamMatrix(kMix, "mix", std::array{mix[0].data(), mix[1].data(), mix[2].data()}, 3,
                           {.count = &numActive, .rows = &numActive, .skipInactive = true},
                           {.hostVisible = false});
    }

    void paramChanged(int index, ChangeSource source) override {
        events.push_back("root " + describe(index, source));
    }
    // Changes inside a band arrive here with the band's index; paramChanged above gets the tree's
    // own parameters.
    void subGroupParamChanged(int group, int index, ChangeSource source) override {
        events.push_back("group " + std::to_string(group) + ":" + describe(index, source));
    }
    void beginParamsUpdate() override { events.emplace_back("begin"); }
    void endParamsUpdate() override { events.emplace_back("end"); }
    void activeStateChanged() override { events.emplace_back(isActive() ? "active" : "inactive"); }
    void volumeLevelChanged() override { events.emplace_back("volume"); }

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    // Empties the list as well, so the next expectation sees only later events.
    Events takeEvents() { return std::exchange(events, {}); }

    // Declared before the bands, which refer to it, so that it is constructed before them and
    // destroyed after them.
    Events events;
    bool on = false;
    Mode mode = Mode::off;
    float gainDb = 0.0f;
    float level = 1.0f;
    juce::String path;
    int stateOnly = 0;
    int presetOnly = 0;
    int unstored = 0;
    Band low{events};
    Band high{events};
    int numActive = 3;
    std::array<float, 3> gains{};
    std::array<std::array<bool, 3>, 3> mix{};
};

} // namespace zelvo::test
