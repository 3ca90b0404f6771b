#include "modules/noise/NoiseProcessor.h"

#include "zdsp/modules/noise/noise.h"

noise_dspProcessor::noise_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : Processor(assets, {.typeName = "noise_dsp",
                         .factory = {zdsp_noise_get_memory_size, zdsp_noise_init},
                         .enableBlob = zdsp::noise::k_enable_blob}) {
    if (buildIndex)
        buildParameterIndex();
}

void noise_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "enabled", enabled_);
}
