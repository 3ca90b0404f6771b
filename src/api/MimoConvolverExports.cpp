#include "api/EffectFrame.h"
#include "effects/mimo/MIMOConvolverProcessor.h"

ZelvoErrorCode Zelvo_MIMOConvolver_setEnable(ZelvoObj* handle, int enable) {
    return zelvo::setEffectEnable<MIMOConvolverProcessor>(__func__, handle, enable, zelvo::Refusal::logged);
}
