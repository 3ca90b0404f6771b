#include "modules/groups/MbandDynamicsLightParameters.h"

namespace zdsp {

MbandDynamicsLightParameters::MbandDynamicsLightParameters(zdsp_mband_dynamics* container,
                                                           const juce::String& name)
    : ParamGroup(name), container_(container) {
    for (int band = 0; band < container->num_bands; ++band)
        processors_.emplace_back(container->bands[band], name + "_sub_" + juce::String(band));
    if (container->full != nullptr)
        processors_.emplace_back(container->full, name + "_full");
}

void MbandDynamicsLightParameters::declareParams() {
    addIntParam(kEnabled, "enabled", container_->enabled, 0, 1);
    for (DynamicsLightParameters& processor : processors_)
        addGroup(getNumGroups(), processor);
}

void MbandDynamicsLightParameters::subGroupParamChanged(int, int paramIndex, ChangeSource source) {
    if (paramIndex == DynamicsLightParameters::kLookahead && getParent() != nullptr)
        getParent()->subGroupParamChanged(getIndexInParent(), kEnabled, source);
}

} // namespace zdsp
