/*
 * Drives logMessage with a LogCapture as its sink, with the default sink that writes to stderr,
 * and with no sink at all. The checks cover the length limit, the priority printed for each level,
 * and where memory is allocated.
 */
#include "support/Log.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace zelvo::test {
namespace {

TEST(Log, CutsLongMessagesAndSaysSo) {
    const std::string longest(998, 'x');
    const LogCapture log;
    logMessage(kLogInfo, "%s", longest.c_str());
    logMessage(kLogDebug, "%s!", longest.c_str());

    // The first message has 998 characters and arrives whole. The second has 999, so a notice at
    // level 4 comes first, then its first 998 characters at its own level.
    const std::vector<LogCapture::Message> expected = {
        {2, longest}, {4, "Failed to construct logmessge [phase 1])!\n"}, {1, longest}};
    EXPECT_EQ(log.messages(), expected);
}

TEST(Log, GivesThePlatformAPriorityForEachLevel) {
    testing::internal::CaptureStderr();
    // Levels 0 and 4 print as themselves plus 2, while 5 and -1, outside the range on either side,
    // print as 0.
    for (const int level : {0, 4, 5, -1})
        logMessage(level, "level %d", level);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "2 ZelvoAPI: level 0\n6 ZelvoAPI: level 4\n0 ZelvoAPI: level 5\n0 ZelvoAPI: level -1\n");
}

TEST(Log, AllocatesOnlyInTheSink) {
    const LogCapture log;
    const AllocationCounter allocations;
    // With no sink, even a message with arguments to format must not allocate.
    const LogSink collector = std::exchange(logSink, nullptr);
    logMessage(kLogError, "%s %f", "silenced", 1.5);
    EXPECT_EQ(allocations.count(), 0);

    logSink = collector;
    logMessage(kLogError, "collected");
    // Also shows that the counter does notice allocations, which gives the zero above its meaning.
    EXPECT_GT(allocations.count(), 0);
}

} // namespace
} // namespace zelvo::test
