/*
 * Builds the table that pairs each type name with a function that makes the processor, plus a few
 * facts that describe the type. The rows hold plain function pointers, so listing a type
 * constructs no processor: one comes into being only when a row's creator is called with an asset
 * store. The creators are instantiations of one template, which fixes the extra constructor
 * arguments at compile time. The registry copies the rows into a map keyed by type name, so a row
 * added here needs no other registration.
 */
#include "engine/BuiltInPlugins.h"

#include "effects/ab_switch/AbSwitchProcessor.h"
#include "effects/brontavox/Brontavox2Processor.h"
#include "effects/brontavox/BrontavoxLimiterProcessor.h"
#include "effects/brontavox/BrontavoxProcessor.h"
#include "effects/brontavox/eq/BrontaEQProcessor.h"
#include "effects/delay/DelayProcessor.h"
#include "effects/equalizer/EqualizerProcessor.h"
#include "effects/fade/FadePluginProcessor.h"
#include "effects/mimo/MIMOConvolverProcessor.h"
#include "effects/sfx/SFX2Processor.h"
#include "effects/sonvale/SonvaleProcessor.h"
#include "effects/sum_difference/SumDifferenceProcessor.h"
#include "effects/volume/VolumeCtrlProcessor.h"
#include "modules/agc/AgcProcessor.h"
#include "modules/brontaeq/BrontaEqModuleProcessor.h"
#include "modules/bv3/Bv3Processor.h"
#include "modules/bvlimiter/BvLimiterProcessor.h"
#include "modules/eq/EqProcessor.h"
#include "modules/lr/LrSwitchProcessor.h"
#include "modules/monofader/MonoFaderProcessor.h"
#include "modules/noise/NoiseProcessor.h"
#include "modules/peaklimiter/PeakLimiterProcessor.h"
#include "modules/safelimiter/SafeLimiterProcessor.h"
#include "modules/sfx/SfxModuleProcessor.h"
#include "modules/sonvale/SonvaleModuleProcessor.h"
#include "modules/virtualbass3/VirtualBass3Processor.h"
#include "modules/wyndolar/Wyndolar2Processor.h"
#include "modules/xdlimiter/XdLimiterProcessor.h"

namespace zelvo {
namespace {

/// The arguments follow the asset store. `true` asks a processor to build its parameter index.
template <class Processor, auto... Arguments>
std::unique_ptr<ZelvoPluginProcessor> create(IZelvoPluginProcessorAssets* assets) {
    // The extra arguments are template parameters rather than captures, so each instantiation is
    // an ordinary function whose address fits the `Creator` pointer. `create<BrontaEQProcessor,
    // true, 10>` calls the constructor with (assets, true, 10), and `create<EqualizerProcessor>`
    // with (assets) alone. The caller owns the result.
    return std::make_unique<Processor>(assets, Arguments...);
}

} // namespace

/// A row is: type name, creator, display name, fade flag, reserved flag, most inputs, most outputs.
/// Every type also has a folder in examples/effects, which says what it does.
std::vector<PluginRegistryEntry> builtInPlugins() {
    // Rows fill `PluginRegistryEntry` by position, so the columns must stay in the order of its
    // fields; swapping the two channel counts would still compile. The type name is the lookup key
    // and its case counts, while the display name is free to differ: "SFX2" shows as "SFX", and
    // "sfx_dsp" as "MIMO - DSP". Of two rows with the same type name, the later would win when the
    // registry copies them.
    return {
        {"abswitch", create<abswitchProcessor, true>, "AB-Switch", 0, 0, 4, 2},
        {"Delay", create<DelayProcessor, true>, "Delay", 0, 0, 2, 2},
        {"Equalizer", create<EqualizerProcessor>, "Equalizer", 0, 0, 2, 2},
        {"FadePlugin", create<FadePluginProcessor, true>, "FadePlugin", 1, 0, 2, 2},
        {"Sonvale", create<SonvaleProcessor>, "Sonvale", 0, 0, 2, 2},
        {"MIMOConvolver", create<MIMOConvolverProcessor, true>, "MIMOConvolver", 0, 0, 10, 24},
        {"BrontaEQ", create<BrontaEQProcessor, true, 10>, "BrontaEQ", 0, 0, 2, 2},
        {"Brontavox", create<BrontavoxProcessor>, "Brontavox", 0, 0, 1, 1},
        {"Brontavox2", create<Brontavox2Processor>, "Brontavox2", 0, 0, 1, 1},
        {"BrontavoxLimiter", create<BrontavoxLimiterProcessor>, "BrontavoxLimiter", 0, 0, 1, 1},
        {"SFX2", create<SFX2Processor>, "SFX", 0, 0, 8, 2},
        {"SumDifference", create<SumDifferenceProcessor, true>, "SumDifference", 0, 0, 2, 2},
        {"VolumeCtrl", create<VolumeCtrlProcessor, true>, "VolumeCtrl", 0, 0, 2, 2},

        {"eq_dsp", create<eq_dspProcessor, true>, "Equalizer - DSP", 0, 0, 2, 2},
        {"Wyndolar2", create<Wyndolar2Processor, true>, "Wyndolar 2", 0, 0, 2, 2},
        {"bvlimiter_dsp", create<bvlimiter_dspProcessor, true>, "BrontavoxLimiter - DSP", 0, 0, 2, 2},
        {"safelimiter_dsp", create<safelimiter_dspProcessor, true>, "SafeLimiter - DSP", 0, 0, 2, 2},
        {"sonvale_dsp", create<sonvale_dspProcessor, true>, "Sonvale - DSP", 0, 0, 2, 2},
        {"sfx_dsp", create<sfx_dspProcessor, true>, "MIMO - DSP", 0, 0, 2, 2},
        {"lr_dsp", create<lr_dspProcessor, true>, "LR-switch", 0, 0, 2, 2},
        {"brontaeq_dsp", create<brontaeq_dspProcessor, true>, "BrontaEQ - DSP", 0, 0, 2, 2},
        {"bv3_dsp", create<bv3_dspProcessor, true>, "Brontavox3 - DSP", 0, 0, 2, 2},
        {"noise_dsp", create<noise_dspProcessor, true>, "Noise - DSP", 0, 0, 2, 2},
        {"virtualbass3_dsp", create<virtualbass3_dspProcessor, true>, "Virtualbass 3 - DSP", 0, 0, 2, 2},
        {"xdlimiter_dsp", create<xdlimiter_dspProcessor, true>, "XD Limiter - DSP", 0, 0, 2, 2},
        {"peaklimiter_dsp", create<peaklimiter_dspProcessor, true>, "Peak Limiter - DSP", 0, 0, 2, 2},
        {"monofader_dsp", create<monofader_dspProcessor, true>, "Mono-Stereo Fader - DSP", 0, 0, 2, 2},
        {"agc_dsp", create<agc_dspProcessor, true>, "AGC - DSP", 0, 0, 2, 2},
    };
}

} // namespace zelvo
