/// "noise_dsp": a switch for the noise module, which passes audio through either way.
#pragma once

#include "modules/base/Processor.h"

class noise_dspProcessor final : public zdsp::Processor {
public:
    noise_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    bool keepsRecursiveState() const override { return false; }
};
