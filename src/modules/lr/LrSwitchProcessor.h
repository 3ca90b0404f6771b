/// "lr_dsp": passes, swaps or averages left and right, with a crossfade between the three. It keeps no state
/// record: each parameter goes to the module as a word of its own.
#pragma once

#include "modules/base/Processor.h"

class lr_dspProcessor final : public zdsp::Processor {
public:
    static constexpr int kSwitch = 1;
    static constexpr int kFadeLength = 2;

    lr_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource source) override;
    bool applyModuleParameter(const ModuleParameter& record, float value) override;
    bool isUtilityProcessor() const override { return true; }
    bool keepsRecursiveState() const override { return false; }

private:
    void pushState() override;
    void pushMode();
    void pushFadeLength();

    int mode_ = 0;
    float fadeSeconds_ = 0.01f;
};
