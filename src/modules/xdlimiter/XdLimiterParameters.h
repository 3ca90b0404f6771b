/// The parameter tree of the excursion limiter, bound to its state record. The module reports each model
/// with both filters present and nothing here clears those flags, so every push carries them.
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

    using RecordGroup::RecordGroup;
    void declareParams() override;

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
