/// "sfx_dsp": a 2 x 2 matrix of FIR filters of up to 8192 taps, from an item of the asset store.
#pragma once

#include "modules/base/MimoFilterAsset.h"

class sfx_dspProcessor final : public zdsp::Processor {
public:
    sfx_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    void getDefaultResources(ResourceMap& resources) override;

    std::vector<std::uint8_t> readFilterData() const { return filter_.read(); }

private:
    enum { kFilterPath = kEnabled + 1 };

    void pushState() override { filter_.push(); }

    zdsp::MimoFilterAsset filter_;
};
