#include "api/ZelvoException.h"

#include <iterator>

const char* ZelvoException::what() const noexcept {
    static constexpr const char* kTexts[] = {
        "operation succeeded",
        "operation failed",
        "error: parameter",
        "error: index out of range",
        "error: out of memory",
        "error: timeout",
        "error: not available",
        "samplerate not supported",
        "channel configuration not supported",
        "buffer too small",
        "invalid handle",
        "not implemented",
        "busy",
    };
    static_assert(std::ssize(kTexts) == ZELVO_ERROR_BUSY + 1);
    return code_ >= 0 && code_ < std::ssize(kTexts) ? kTexts[code_] : "undefined error";
}
