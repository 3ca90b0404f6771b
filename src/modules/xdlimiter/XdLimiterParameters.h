/// The parameter tree of the excursion limiter, bound to its state record. The module keeps its own setting
/// of a model or model filter that a push leaves out, so an edit of a filter marks both it and the channel's
/// model present; until then, what the module did not report is not pushed.
#pragma once

#include "modules/base/RecordGroup.h"
#include "modules/groups/IirFilterParameters.h"

#include <zdsp_xdlimiter.nanopb.h>

#include <deque>

namespace xdlimiter::parameters {

class ExcursionModel final : public zdsp::RecordGroup<zdsp_xdlimiter_excursion_model> {
public:
    enum { kShelving, kPeak };

    using RecordGroup::RecordGroup;
    void declareParams() override;
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;

private:
    zdsp::IirFilterParameters shelving_{"ShelvingApproximation", record_.shelving_approximation};
    zdsp::IirFilterParameters peak_{"PeakApproximation", record_.peak_approximation};
};

class Channel final : public zdsp::RecordGroup<zdsp_xdlimiter_channel_state> {
public:
    enum {
        kExcursionXmlName,
        kMaxExcursion,
        kTransientOvershoot,
        kDistSuppression,
        kSuppressionReleaseRate,
        kSuppressionAttackRate,
        kAggressiveness,
        kOutputGain
    };
    /// The index of "ExcursionModel" among the channel's groups.
    static constexpr int kModelGroup = 0;

    using RecordGroup::RecordGroup;
    void declareParams() override;
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;

private:
    /// Only stored, for the tuning tools; the module never sees it.
    juce::String excursionXmlName_;
    ExcursionModel model_{"ExcursionModel", record_.excursion_model};
};

class ChannelArray final : public zdsp::ForwardingGroup {
public:
    /// Throws for a count below 1.
    ChannelArray(const juce::String& name, zdsp_xdlimiter_channel_state* records, int maxChannels);
    void declareParams() override;

private:
    std::deque<Channel> channels_;
};

class State final : public zdsp::RecordGroup<zdsp_xdlimiter_state> {
public:
    enum { kStereoLink };

    using RecordGroup::RecordGroup;
    void declareParams() override;

private:
    ChannelArray channels_{"Channels", record_.channel_settings,
                           static_cast<int>(std::size(record_.channel_settings))};
};

} // namespace xdlimiter::parameters
