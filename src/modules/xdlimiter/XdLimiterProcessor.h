/// "xdlimiter_dsp": keeps the loudspeaker's cone within its excursion limit. As it protects hardware, it
/// ignores every enable and the volume until "alwaysEnabled" is switched off.
#pragma once

#include "modules/base/StateProcessor.h"
#include "modules/xdlimiter/XdLimiterParameters.h"

class xdlimiter_dspProcessor final : public zdsp::StateProcessor<zdsp_xdlimiter_state> {
public:
    static constexpr int kAlwaysEnabled = 1;

    xdlimiter_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    /// Both of the processor's own parameters are switches.
    void paramChanged(int, ChangeSource) override { enabledChanged(); }

private:
    xdlimiter::parameters::State stateGroup_{"state", state_};
};
