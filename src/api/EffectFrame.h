/// What surrounds the body of a function that drives one effect: validate the handle, find the first
/// processor named `Effect::getTypeName()`, hold the engine lock, catch everything and log it.
#pragma once

#include "api/ZelvoException.h"
#include "api/ZelvoObj.h"
#include "framework/ZelvoPluginProcessor.h"

namespace zelvo {

/// Whether an invalid handle or a missing effect is logged, besides being returned.
enum class Refusal { quiet, logged };

/// Returns `code`, or throws it for the frame to log.
ZelvoErrorCode refuse(ZelvoErrorCode code, Refusal refusal);

/// Logs the exception that is being handled, and returns its code.
ZelvoErrorCode reportEffectFailure(const char* function, const ZelvoObj* handle) noexcept;

/// For bodies with slow work: `body` gets the effect and the engine lock, which it must take itself.
template <class Effect>
ZelvoErrorCode withUnlockedEffect(const char* function, const ZelvoObj* handle, auto body,
                                  Refusal refusal = Refusal::quiet) noexcept {
    try {
        Configuration* instance = validateHandle(handle);
        if (instance == nullptr)
            return refuse(ZELVO_ERROR_INVALID_HANDLE, refusal);
        const ProcessorChain& chain = instance->getProcessorChain();
        auto* effect = dynamic_cast<Effect*>(chain.findProcessorByName(Effect::getTypeName()));
        return effect != nullptr ? body(*effect, chain.getLock())
                                 : refuse(ZELVO_ERROR_NOT_AVAILABLE, refusal);
    } catch (...) {
        return reportEffectFailure(function, handle);
    }
}

/// Calls `body` with the effect, under the engine lock.
template <class Effect>
ZelvoErrorCode withEffect(const char* function, const ZelvoObj* handle, auto body,
                          Refusal refusal = Refusal::quiet) noexcept {
    const auto locked = [&](Effect& effect, const juce::CriticalSection& engineLock) {
        const juce::ScopedLock lock(engineLock);
        return body(effect);
    };
    return withUnlockedEffect<Effect>(function, handle, locked, refusal);
}

/// Stores what `getter` gives for the effect. A null `out` is refused before the handle is looked at.
template <class Effect, class Value>
ZelvoErrorCode queryEffect(const char* function, const ZelvoObj* handle, Value* out, auto getter) noexcept {
    if (out == nullptr)
        return ZELVO_ERROR_PARAMETER;
    return withEffect<Effect>(function, handle, [&](Effect& effect) {
        *out = getter(effect);
        return ZELVO_OK;
    });
}

template <class Effect>
ZelvoErrorCode setEffectEnable(const char* function, const ZelvoObj* handle, int enable,
                               Refusal refusal = Refusal::quiet) noexcept {
    const auto set = [enable](Effect& effect) {
        effect.setEnabled(enable != 0);
        return ZELVO_OK;
    };
    return withEffect<Effect>(function, handle, set, refusal);
}

template <class Effect>
ZelvoErrorCode getEffectEnable(const char* function, const ZelvoObj* handle, int* enableOut) noexcept {
    return queryEffect<Effect>(function, handle, enableOut,
                               [](const Effect& effect) { return effect.isEnabled() ? 1 : 0; });
}

/// Writes as many whole UTF-8 characters as fit, and a zero. A null buffer gets nothing.
ZelvoErrorCode copyName(const juce::String& name, char* buffer, int bufferSize);

} // namespace zelvo
