/// Reaches parameter trees the way a tuning and a host do: by XML and by name.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

#include <stdexcept>

namespace zelvo::test {

/// Loads an element the way a configuration's preset is loaded. Its tag does not matter.
inline void loadXml(PluginParameters::ParamGroup& group, const juce::String& text) {
    const auto element = juce::parseXML(text);
    if (element == nullptr)
        throw std::invalid_argument("not XML: " + text.toStdString());
    group.readFromXml(element.get(), true, PluginParameters::XmlMode::state);
    group.applyLoadedValuesNotifying(true, true, true);
}

/// The same for an element given as its attributes and its children.
inline void loadSettings(PluginParameters::ParamGroup& group, const juce::String& attributes,
                         const juce::String& children = {}) {
    loadXml(group, "<group " + attributes + ">" + children + "</group>");
}

inline juce::XmlElement saveXml(PluginParameters::ParamGroup& group,
                                PluginParameters::XmlMode mode = PluginParameters::XmlMode::state) {
    juce::XmlElement element(group.getXmlName());
    group.writeToXml(&element, false, true, mode);
    return element;
}

/// The parameter at a path of XML names, such as "band:2/gain".
inline PluginParameters::Param& paramAt(PluginParameters::ParamGroup& group, const juce::String& path) {
    for (int index = 0; index < group.getNumParams(); ++index)
        if (group.checkedParam(index)->getXmlName() == path)
            return *group.checkedParam(index);
    for (int index = 0; index < group.getNumGroups(); ++index)
        if (path.startsWith(group.getGroup(index)->getXmlName() + "/"))
            return paramAt(*group.getGroup(index), path.fromFirstOccurrenceOf("/", false, false));
    throw std::invalid_argument("no such parameter: " + path.toStdString());
}

/// Changes one parameter, hooks included. `value` is in its own units; decibels for a log-scaled one.
inline void setParam(PluginParameters::ParamGroup& group, const juce::String& path, double value) {
    PluginParameters::Param& param = paramAt(group, path);
    param.setValueFromUi(static_cast<float>((value - param.getMin()) / (param.getMax() - param.getMin())));
}

/// A processor that does nothing but own the tree of a block under test, without which no hook would run.
class GroupHost final : public ZelvoPluginProcessor {
public:
    explicit GroupHost(PluginParameters::ParamGroup& group)
        : ZelvoPluginProcessor(nullptr, "Host", 0, 0), group_(group) {
        buildParameterIndex();
    }

    void declareParams() override { addGroup(0, group_); }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    PluginParameters::ParamGroup& group_;
};

} // namespace zelvo::test
