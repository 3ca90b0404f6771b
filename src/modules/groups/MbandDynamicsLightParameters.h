/// A zdsp group of dynamics processors as a parameter group: its switch, a sub-group for each band, then one
/// for the full band. It is bound straight to the module's memory, which must outlive it.
#pragma once

#include "modules/groups/DynamicsLightParameters.h"
#include "zdsp/core/mband_dynamics.h"

#include <deque>

namespace zdsp {

class MbandDynamicsLightParameters final : public PluginParameters::ParamGroup {
public:
    enum { kEnabled };

    MbandDynamicsLightParameters(zdsp_mband_dynamics* container, const juce::String& name);

    void declareParams() override;
    /// A new lookahead reaches the parent as a change of the switch: both move the latency.
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;

private:
    zdsp_mband_dynamics* container_;
    /// A deque, because groups cannot move.
    std::deque<DynamicsLightParameters> processors_;
};

} // namespace zdsp
