/// One parametric filter of a module's state record, as a parameter group.
/// It never talks to the module: its owner hears of a change through `subGroupParamChanged`.
#pragma once

#include "modules/base/RecordGroup.h"

#include <zdsp_iir_filter.nanopb.h>

namespace zdsp {

class IirFilterParameters final : public RecordGroup<zdsp_iir_filter_parameters> {
public:
    enum { kType, kFrequency, kGain, kQ, kOrder, kEnabled };

    using RecordGroup::RecordGroup;
    void declareParams() override;
};

} // namespace zdsp
