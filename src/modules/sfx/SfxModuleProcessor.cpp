#include "modules/sfx/SfxModuleProcessor.h"

#include "zdsp/modules/sfx/sfx.h"

sfx_dspProcessor::sfx_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : Processor(assets, {.typeName = "sfx_dsp",
                         .factory = {zdsp_sfx_get_memory_size, zdsp_sfx_init},
                         .enableBlob = zdsp::sfx::k_enable_blob}),
      filter_(*this, zdsp::sfx::k_filter_blob) {
    if (buildIndex)
        buildParameterIndex();
}

void sfx_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", enabled_);
    filter_.declareParam(kFilterPath);
}

void sfx_dspProcessor::getDefaultResources(ResourceMap& resources) {
    Processor::getDefaultResources(resources);
    filter_.addTo(resources);
}
