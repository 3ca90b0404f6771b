/*
 * Where Android's log is absent, prints priority, tag and text to stderr.
 */
#include "support/PlatformLog.h"

#include <cstdio>

#ifndef __ANDROID__
int __android_log_write(int priority, const char* tag, const char* text) {
    return std::fprintf(stderr, "%d %s: %s\n", priority, tag, text);
}
#endif
