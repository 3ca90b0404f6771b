#include "api/EffectFrame.h"

#include "support/Log.h"

#include <typeinfo>

namespace zelvo {

ZelvoErrorCode refuse(ZelvoErrorCode code, Refusal refusal) {
    if (refusal == Refusal::logged)
        throw ZelvoException(code);
    return code;
}

ZelvoErrorCode reportEffectFailure(const char* function, const ZelvoObj* handle) noexcept {
    const void* address = handle;
    try {
        throw;
    } catch (const ZelvoException& exception) {
        logMessage(kLogError, "%s(%p): [%i]:%s", function, address,
                   static_cast<int>(exception.getErrorCode()), exception.what());
        return exception.getErrorCode();
    } catch (const std::exception& exception) {
        logMessage(kLogError, "%s(%p): Exception %s, %s", function, address, typeid(exception).name(),
                   exception.what());
    } catch (...) {
        logMessage(kLogError, "%s(%p): Unknown and unhandled exception", function, address);
    }
    return ZELVO_ERROR_FAILED;
}

ZelvoErrorCode copyName(const juce::String& name, char* buffer, int bufferSize) {
    if (buffer == nullptr)
        return ZELVO_OK;
    if (bufferSize < 1)
        return ZELVO_ERROR_BUFFER_TOO_SMALL;
    name.copyToUTF8(buffer, static_cast<size_t>(bufferSize));
    return ZELVO_OK;
}

} // namespace zelvo
