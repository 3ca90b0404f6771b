/// Modes are named sets of meta-parameter values; those of the current mode go to a callback. The engine
/// never selects one, so only a mode with the empty name acts. Used on one control thread at a time.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct ModeDefinition {
    std::string name;
    /// By meta-parameter id. A mode need not have a value for every registered id.
    std::map<int, float> values;
};

class ModeManager : public juce::ChangeBroadcaster {
public:
    using Callback = std::function<void(int id, float value)>;

    explicit ModeManager(Callback callback);

    static const char* modesTag() { return "Modes"; }

    /// Adds the element's modes, merging those of one name. False when its tag is not exactly "Modes".
    bool readModesXml(const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> writeModesXml() const;

    /// False when the name is taken.
    bool addMode(const std::string& name);
    bool removeMode(const std::string& name);
    std::set<std::string> getModeNames() const;

    /// Makes a mode current and hands its values to the callback, by ascending id.
    bool selectMode(const std::string& name);
    std::string getCurrentMode() const { return currentMode_; }

    /// Modes hold values for registered ids only.
    void addParameterId(int id);
    bool removeParameterId(int id);

    /// A change to the current mode hands all its values on again. False for an unknown mode or id.
    bool setModeParameter(const std::string& name, int id, float value);
    /// 0 when there is no such value.
    float getModeParameter(const std::string& name, int id) const;

private:
    void apply(const ModeDefinition& mode) const;

    std::set<int> parameterIds_;
    std::vector<ModeDefinition> modes_;
    Callback callback_;
    std::string currentMode_;
};
