/// The library's diagnostics: one printf-style function and a replaceable sink.
/// Uses no heap and no lock, so any thread may log; the audio thread does so only on failure.
#pragma once

enum LogLevel : int { kLogVerbose, kLogDebug, kLogInfo, kLogWarning, kLogError };

using LogSink = int (*)(void* context, int level, const char* text);

/// Where messages go: `androidLogSink` from load. Null silences the library.
extern LogSink logSink;

/// Formats a message and dispatches it. Text beyond 998 characters is cut, after an error that says so.
[[gnu::format(printf, 2, 3)]] void logMessage(int level, const char* format, ...);

/// Hands finished text to the sink.
void dispatchLogMessage(int level, const char* text);

/// Writes to the platform's log under the tag "ZelvoAPI".
int androidLogSink(void* context, int level, const char* text);
