/// "virtualbass3_dsp": replaces the bass that a small loudspeaker cannot play with its harmonics.
#pragma once

#include "modules/base/PresetableProcessor.h"
#include "modules/base/RecordGroup.h"

#include <zdsp_virtualbass3.nanopb.h>

namespace zdsp::virtualbass3 {

class State final : public RecordGroup<zdsp_virtualbass3_state> {
public:
    enum {
        kSoloBass,
        kNoBass,
        kWidth,
        kSlope,
        kHarmonicRegion,
        kHighestFundamental,
        kNumberOfBands,
        kHarmonicsGain,
        kOutputLowPass,
        kInputHighPass,
        kInputEqActive,
        kInputEqFrequency,
        kInputEqGain,
        kInputEqQ,
        kOutputHighPass
    };

    using RecordGroup::RecordGroup;
    void declareParams() override;
    /// An edit of the width or the region moves the input high-pass with it; a load does not.
    void paramChanged(int paramIndex, ChangeSource source) override;
};

} // namespace zdsp::virtualbass3

class virtualbass3_dspProcessor final : public zdsp::PresetableProcessor<zdsp_virtualbass3_state> {
public:
    virtualbass3_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;

private:
    zdsp::virtualbass3::State stateGroup_{"state", state_};
};
