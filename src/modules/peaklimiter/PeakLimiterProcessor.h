/// "peaklimiter_dsp": an input gain, then a lookahead limiter that holds the peaks at full scale.
#pragma once

#include "modules/base/RecordGroup.h"
#include "modules/base/StateProcessor.h"

#include <zdsp_peaklimiter.nanopb.h>

namespace signallimiter::parameters {

class PeakLimiterParams final : public zdsp::RecordGroup<zdsp_peaklimiter_parameters> {
public:
    enum { kSlowRelease, kSlowSmoother, kSlowBreakpoint, kAttack, kRelease, kHold, kInputGain, kThreshold };

    using RecordGroup::RecordGroup;
    void declareParams() override;
};

class PeakLimiterState final : public zdsp::RecordGroup<zdsp_peaklimiter_state> {
public:
    enum { kStereoLink };

    using RecordGroup::RecordGroup;
    void declareParams() override;

    const PeakLimiterParams& settings() const { return settings_; }

private:
    PeakLimiterParams settings_{"settings", record_.limiter};
};

} // namespace signallimiter::parameters

class peaklimiter_dspProcessor final : public zdsp::StateProcessor<zdsp_peaklimiter_state> {
public:
    peaklimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;

private:
    signallimiter::parameters::PeakLimiterState stateGroup_{"state", state_};
};
