#include "api/EffectFrame.h"
#include "effects/fade/FadePluginProcessor.h"

ZelvoErrorCode Zelvo_FadePlugin_doFadeIn(ZelvoObj* handle, float milliseconds) {
    return zelvo::withEffect<FadePluginProcessor>(__func__, handle, [&](FadePluginProcessor& fader) {
        fader.doFadeIn(milliseconds);
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_FadePlugin_doFadeOut(ZelvoObj* handle, float milliseconds) {
    return zelvo::withEffect<FadePluginProcessor>(__func__, handle, [&](FadePluginProcessor& fader) {
        fader.doFadeOut(milliseconds);
        return ZELVO_OK;
    });
}
