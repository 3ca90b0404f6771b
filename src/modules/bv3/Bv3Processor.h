/// "bv3_dsp": Brontavox 3, multiband dynamics with virtual bass. The parameter tree mirrors the module's
/// state, and shows the module's own band limits again when it has corrected them.
#pragma once

#include "modules/base/PresetableProcessor.h"
#include "modules/bv3/Bv3BassParameters.h"
#include "modules/bv3/Bv3DynamicsParameters.h"
#include "modules/groups/IirFilterParameters.h"

#include <zdsp_bv3.nanopb.h>

namespace zdsp::bv3 {

class State final : public MessageGroup<zdsp_bv3_state> {
public:
    enum { kDynamics, kPreFilter, kPostFilter, kBass };

    using MessageGroup::MessageGroup;
    void declareParams() override;

    BVFD dynamics{"Bvfd", record_.bvfd};
    IirFilterParameters preFilter{"PreFilter", record_.pre_filter};
    IirFilterParameters postFilter{"PostFilter", record_.post_filter};
    VB bass{"VB", record_.vb};
};

} // namespace zdsp::bv3

class bv3_dspProcessor final : public zdsp::PresetableProcessor<zdsp_bv3_state> {
public:
    bv3_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;

    /// Every group reports the end of its own part of a load; the module gets the whole, once.
    void beginParamsUpdate() override { isLoading_ = true; }
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;
    void endParamsUpdate() override;

private:
    void pushState() override;
    /// Refuses band indexes that are out of range or used twice.
    bool adoptState(const zdsp_bv3_state& decoded) override;

    PluginParameters::Param* paramWithId(int id);
    PluginParameters::Param* compressorParam(int band, int field);

    zdsp::bv3::State stateGroup_{"state", state_};
    bool isLoading_ = false;
};
