/// "monofader_dsp": fades from the difference signal (-1) through stereo (0) to mono (1).
#pragma once

#include "modules/base/StateProcessor.h"

#include <zdsp_monofader.nanopb.h>

class monofader_dspProcessor final : public zdsp::StateProcessor<zdsp_monofader_state> {
public:
    static constexpr int kFader = 1;

    monofader_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    bool keepsRecursiveState() const override { return false; }
};
