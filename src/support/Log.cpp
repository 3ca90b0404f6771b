/*
 * Formats messages into a buffer on the stack and passes them to the current sink, by default the
 * platform's log.
 */
#include "support/Log.h"

#include "support/PlatformLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kLongestMessage = 998;
constexpr int kUnknownPriority = 0;
constexpr int kVerbosePriority = 2;

} // namespace

LogSink logSink = androidLogSink;

void logMessage(int level, const char* format, ...) {
    char text[1000] = {};
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length the whole text would have had, so a result above
    // kLongestMessage reveals a cut.
    const int length = std::vsnprintf(text, kLongestMessage + 1, format, arguments);
    va_end(arguments);

    if (length < 0 || length > kLongestMessage)
        dispatchLogMessage(kLogError, "Failed to construct logmessge [phase 1])!\n");
    dispatchLogMessage(level, text);
}

void dispatchLogMessage(int level, const char* text) {
    if (logSink != nullptr)
        logSink(nullptr, level, text);
}

int androidLogSink(void*, int level, const char* text) {
    // Levels 0 to 4 become Android's priorities 2 to 6; other levels are logged with priority 0.
    const bool known = level >= kLogVerbose && level <= kLogError;
    return __android_log_write(known ? kVerbosePriority + level : kUnknownPriority, "ZelvoAPI", text);
}
