/// "brontaeq_dsp": ten parametric filters in series. Group k, entry k of the state and filter k of the module
/// are always the same filter.
#pragma once

#include "modules/base/PresetableProcessor.h"
#include "modules/groups/IirFilterParameters.h"

#include <zdsp_brontaeq.nanopb.h>

#include <deque>

class brontaeq_dspProcessor final : public zdsp::PresetableProcessor<zdsp_brontaeq_state> {
public:
    brontaeq_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;

private:
    /// Places each entry by its index, and disables the filters that none names.
    bool adoptState(const zdsp_brontaeq_state& decoded) override;
    void pushFilter(int index);

    bool hasFilter(int index) const { return index >= 0 && index < state_.peq_filter_count; }
    PluginParameters::Param* paramWithId(int id) const;

    std::deque<zdsp::IirFilterParameters> filterGroups_;
};
