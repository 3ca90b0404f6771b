/// "Wyndolar2": stereo widening, with gains and filters for the sides, the center and the bass, and a filter
/// matrix for the sides from an item of the asset store.
#pragma once

#include "modules/base/MimoFilterAsset.h"
#include "modules/base/StateProcessor.h"
#include "modules/wyndolar/WyndolarParameters.h"

class Wyndolar2Processor final : public zdsp::StateProcessor<zdsp_wyndolar_state> {
public:
    Wyndolar2Processor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource source) override;
    /// The changes within a load push nothing; its end pushes them all.
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;
    void endParamsUpdate() override;

    bool applyModuleParameter(const ModuleParameter& record, float value) override;
    void getDefaultResources(ResourceMap& resources) override;

private:
    enum { kFilterPath = kEnabled + 1 };

    void loadMimoFilter() { filter_.push(); }
    void registerModuleParameters();

    zdsp::wyndolar::State stateGroup_{"state", state_};
    zdsp::MimoFilterAsset filter_;
};
