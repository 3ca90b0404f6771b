/// "eq_dsp": a graphic equalizer with the module's seven default bands.
#pragma once

#include "modules/base/Processor.h"
#include "zdsp/modules/eq/eq.h"

class eq_dspProcessor final : public zdsp::Processor {
public:
    eq_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;

private:
    void pushState() override;

    std::array<float, zdsp::eq::k_default_bands> gainsDb_{};
};
