/// The one platform call that the library makes: Android's log, or stderr on other systems.
#pragma once

#ifdef __ANDROID__
#include <android/log.h>
#else
// NOLINTNEXTLINE(bugprone-reserved-identifier): the platform's name for it
int __android_log_write(int priority, const char* tag, const char* text);
#endif
