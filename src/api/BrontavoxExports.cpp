/// The exported functions that drive the "Brontavox" effect.
#include "api/EffectFrame.h"
#include "effects/brontavox/BrontavoxProcessor.h"

ZelvoErrorCode Zelvo_Brontavox_setEnable(ZelvoObj* handle, int enable) {
    // `__func__` is passed from here because inside the shared template it would name the
    // template, not the exported function.
    return zelvo::setEffectEnable<BrontavoxProcessor>(__func__, handle, enable);
}

ZelvoErrorCode Zelvo_Brontavox_getEnable(ZelvoObj* handle, int* enableOut) {
    return zelvo::getEffectEnable<BrontavoxProcessor>(__func__, handle, enableOut);
}
