#include "modules/eq/EqProcessor.h"

eq_dspProcessor::eq_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : Processor(assets, {.typeName = "eq_dsp",
                         .factory = {zdsp_eq_get_memory_size, zdsp_eq_init},
                         .enableBlob = zdsp::eq::k_enable_blob}) {
    if (buildIndex)
        buildParameterIndex();
}

void eq_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", enabled_);
    for (int band = 1; band <= zdsp::eq::k_default_bands; ++band)
        addFloatParam(band, "band" + juce::String(band), gainsDb_[band - 1], -6.0f, 6.0f);
}

void eq_dspProcessor::pushState() {
    setModuleParam(zdsp::eq::k_gains_blob, gainsDb_.data(), sizeof gainsDb_);
}
