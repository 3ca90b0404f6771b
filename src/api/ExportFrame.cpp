#include "api/ExportFrame.h"

#include "support/Log.h"

namespace zelvo {

void AbnormalCondition::operator()(const char* reason) const {
    const char* separator = reason != nullptr ? ": " : ".";
    const char* text = reason != nullptr ? reason : "";
    if (handle != nullptr)
        logMessage(kLogError, "%s(%p): Abnormal condition detected%s%s", function,
                   static_cast<const void*>(handle), separator, text);
    else
        logMessage(kLogError, "%s: Abnormal condition detected%s%s", function, separator, text);
}

} // namespace zelvo
