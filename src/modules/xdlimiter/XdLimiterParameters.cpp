/*
 * Declares the limiter's parameters as a tree: the state holds a channel array, each channel an
 * excursion model, and each model a shelving and a peak filter. Values are bound to fields of the
 * state record. A change in a filter travels up the same path, and the model and the channel each
 * set the presence flag of the part it came from before passing it on.
 */
#include "modules/xdlimiter/XdLimiterParameters.h"

#include <stdexcept>

namespace xdlimiter::parameters {
namespace {

/// The model runs at half the sample rate.
constexpr float kMaxModelFrequencyHz = 8000.0f;
// Applied to the channel parameters except the output gain, which stays visible to the host.
constexpr PluginParameters::ParamOptions kHidden{.hostVisible = false};

} // namespace

void ExcursionModel::declareParams() {
    addGroup(kShelving, shelving_);
    addGroup(kPeak, peak_);
    // The filter type is shared with other code, so the lower ceiling is put on these two
    // instances instead of into the type.
    for (zdsp::IirFilterParameters* filter : {&peak_, &shelving_})
        filter->getTypedParam<PluginParameters::FloatParam>(zdsp::IirFilterParameters::kFrequency)
            ->setMax(kMaxModelFrequencyHz, true);
}

// An edit of the peak filter sets has_peak_approximation here and has_excursion_model in the
// channel. Both are needed: nanopb skips the whole model, filters included, while the outer flag
// is false.
void ExcursionModel::subGroupParamChanged(int subGroupIndex, int, ChangeSource source) {
    if (subGroupIndex == kShelving)
        record_.has_shelving_approximation = true;
    else if (subGroupIndex == kPeak)
        record_.has_peak_approximation = true;
    forwardToParent(source);
}

void Channel::declareParams() {
    addStringParam(kExcursionXmlName, "ExcursionXmlName", excursionXmlName_, kHidden);
    addFloatParam(kMaxExcursion, "MaxExcursiondB", record_.max_excursion_db, -32.0f, 32.0f, kHidden);
    addFloatParam(kTransientOvershoot, "TransientOvershootdB", record_.transient_overshoot_db, 0.0f, 4.0f,
                  kHidden);
    addFloatParam(kDistSuppression, "DistSuppressiondB", record_.dist_suppression_db, 0.0f, 16.0f, kHidden);
    addFloatParam(kSuppressionReleaseRate, "SuppressionReleaseRate", record_.suppression_release_rate, 0.03f,
                  1.0f, kHidden);
    addFloatParam(kSuppressionAttackRate, "SuppressionAttackRate", record_.suppression_attack_rate, 0.03f,
                  1.0f, kHidden);
    addFloatParam(kAggressiveness, "Aggressiveness", record_.aggressiveness, 0.0f, 1.0f, kHidden);
    addFloatParam(kOutputGain, "OutputGaindB", record_.output_gain_db, -24.0f, 12.0f);
    addGroup(kModelGroup, model_);
}

void Channel::subGroupParamChanged(int subGroupIndex, int, ChangeSource source) {
    if (subGroupIndex == kModelGroup)
        record_.has_excursion_model = true;
    forwardToParent(source);
}

ChannelArray::ChannelArray(const juce::String& name, zdsp_xdlimiter_channel_state* records, int maxChannels)
    : ForwardingGroup(name) {
    // Checked before the loop, so that a bad count gives an exception instead of an array without
    // channels.
    if (maxChannels < 1)
        throw std::runtime_error("max number of channels must be > 0");
    // A deque does not move its elements when it grows at the end, so a channel keeps its address.
    // Names run from channel_0, in the order of the records.
    for (int index = 0; index < maxChannels; ++index)
        channels_.emplace_back("channel_" + juce::String(index), records[index]);
}

void ChannelArray::declareParams() {
    // The present number of groups serves as the next index, so channels are numbered in the order
    // of the deque.
    for (Channel& channel : channels_)
        addGroup(getNumGroups(), channel);
}

void State::declareParams() {
    addBoolParam(kStereoLink, "StereoLink", record_.stereo_link);
    addGroup(0, channels_);
}

} // namespace xdlimiter::parameters
