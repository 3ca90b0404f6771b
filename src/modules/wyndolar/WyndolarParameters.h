/// The wyndolar module's state record as parameter groups.
#pragma once

#include "modules/groups/Array.h"
#include "modules/groups/IirFilterParameters.h"

#include <zdsp_wyndolar.nanopb.h>

namespace zdsp::wyndolar {

// The enumerators are the indices under which declareParams registers the gains.
class Gain final : public RecordGroup<zdsp_wyndolar_gains> {
public:
    enum { kLfeLeft, kLfeRight, kCenterLeft, kCenterRight, kSide, kAmbience };

    using RecordGroup::RecordGroup;
    void declareParams() override;
    // The end of an update is passed up as one internal change, whatever caused the single
    // changes.
    void endParamsUpdate() override { forwardToParent(ChangeSource::internal); }
};

class State final : public RecordGroup<zdsp_wyndolar_state> {
public:
    enum { kMimoEnabled, kBassCutoff, kNumBassChannels, kBalance };
    // Groups are numbered apart from parameters, so both enumerations start at 0 and an index
    // means something only together with its kind.
    enum { kGain, kPeqSide, kPeqCenterLeft, kPeqCenterRight };

    using RecordGroup::RecordGroup;
    void declareParams() override;
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;
    void endParamsUpdate() override { forwardToParent(ChangeSource::internal); }

private:
    using Filters = Array<IirFilterParameters>;

    // record_ belongs to the base class, which is constructed before these members, so they can be
    // built on its fields.
    Gain gain_{"Gain", record_.gains};
    Filters side_{"PeqSide", record_.front_filters, record_.front_filters_count};
    Filters centerLeft_{"PeqCenterLeft", record_.center_left_filters, record_.center_left_filters_count};
    Filters centerRight_{"PeqCenterRight", record_.center_right_filters, record_.center_right_filters_count};
};

} // namespace zdsp::wyndolar
