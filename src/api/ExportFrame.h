/// What surrounds the body of an exported function: validate the handle, catch everything, log it.
/// The engine lock is not taken here, so that slow work can stay outside it.
#pragma once

#include "api/ZelvoObj.h"
#include "zelvo/zelvo.h"

#include <cinttypes>
#include <exception>

namespace zelvo {

/// The usual report of a failure. `reason` is null for an exception that has no text.
struct AbnormalCondition {
    const char* function;
    const ZelvoObj* handle = nullptr; ///< Null to leave it out.

    void operator()(const char* reason) const;
};

/// Returns what `body` returns. If that throws, calls `report` with the reason and returns `failure`.
template <class Result>
Result guarded(Result failure, auto report, auto body) noexcept {
    try {
        return body();
    } catch (const std::exception& exception) {
        report(exception.what());
    } catch (...) {
        report(nullptr);
    }
    return failure;
}

/// Calls `body` with the handle's instance.
ZelvoErrorCode withInstanceReporting(const ZelvoObj* handle, auto report, auto body) noexcept {
    Configuration* instance = validateHandle(handle);
    if (instance == nullptr)
        return ZELVO_ERROR_INVALID_HANDLE;
    return guarded<ZelvoErrorCode>(ZELVO_ERROR_FAILED, report, [&] { return body(*instance); });
}

ZelvoErrorCode withInstance(const char* function, const ZelvoObj* handle, auto body) noexcept {
    return withInstanceReporting(handle, AbnormalCondition{function, handle}, body);
}

/// Stores what `getter` gives for the handle's instance.
template <class Value>
ZelvoErrorCode queryInstance(const char* function, const ZelvoObj* handle, Value* out, auto getter) noexcept {
    return withInstance(function, handle, [&](Configuration& instance) {
        if (out == nullptr)
            return ZELVO_ERROR_PARAMETER;
        *out = getter(instance);
        return ZELVO_OK;
    });
}

/// For `PRIXPTR`.
inline std::uintptr_t addressOf(const ZelvoObj* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace zelvo
