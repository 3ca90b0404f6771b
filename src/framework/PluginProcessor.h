/// Joins a parameter tree to JUCE's processor interface. It is the root of the tree, lists the host-visible
/// parameters by index, and is the one path by which a change reaches the host, the hooks and the listeners.
#pragma once

#include "framework/ParamGroup.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace PluginParameters {

enum class ChangeMode {
    /// Tells the host and the listeners.
    report,
    /// Also sets the value, and runs the group's hooks if that changed it.
    set,
    /// Sets nothing, but runs the hooks.
    reportAsChanged
};

/// When a change sets `Param::isChanged`.
enum class Mark { never, ifChanged, always };

class PluginProcessor : public ParamGroup, public juce::AudioPluginInstance {
public:
    /// Declares the tree. The last call of a root's constructor; a processor that is to be a sub-group of
    /// another leaves it out.
    void buildParameterIndex();

    void applyParamChange(Param& param, float normalised, ChangeSource source, ChangeMode mode, Mark mark);

    int getNumInternalParameters() const { return numInternalParams_; }

    const juce::String getName() const override { return getGroupName(); }
    int getNumParameters() override { return static_cast<int>(hostParams_.size()); }
    /// The attribute's name behind those of its groups: "eq_band_gain".
    const juce::String getParameterName(int index) override;
    float getParameter(int index) override;
    void setParameter(int index, float normalised) override;
    void fillInPluginDescription(juce::PluginDescription&) const override {}

protected:
    explicit PluginProcessor(const juce::String& name) : ParamGroup(name) {}

private:
    friend class ParamGroup;

    void enlist(Param& param);
    Param* findHostParam(int index) const;
    void announceToHost(Param& param, float normalised);
    static bool setAndCallHooks(Param& param, float normalised, ChangeSource source);

    std::vector<Param*> hostParams_;
    int numInternalParams_ = 0;
};

} // namespace PluginParameters
