/// Collects what the library logs while it lives, in place of the platform's log.
#pragma once

#include "support/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvo::test {

// Captures nest: the innermost one receives the messages, so they must be destroyed in the reverse
// order of their construction.
class LogCapture {
public:
    struct Message {
        int level;
        std::string text;
        bool operator==(const Message&) const = default;
    };

    LogCapture() : outer_(std::exchange(current_, this)), outerSink_(std::exchange(logSink, collect)) {}
    ~LogCapture() {
        logSink = outerSink_;
        current_ = outer_;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Read without the lock, as in contains(), so other threads must have finished logging first.
    const std::vector<Message>& messages() const { return messages_; }

    bool contains(int level, std::string_view fragment) const {
        return std::any_of(messages_.begin(), messages_.end(), [&](const Message& message) {
            return message.level == level && message.text.find(fragment) != std::string::npos;
        });
    }

private:
    // Being static, it finds its object through current_, and it locks because several threads may
    // log at once.
    static int collect(void*, int level, const char* text) {
        const std::lock_guard lock(current_->mutex_);
        current_->messages_.push_back({level, text});
        return 0;
    }

    static inline LogCapture* current_ = nullptr;
    std::mutex mutex_;
    std::vector<Message> messages_;
    // Declared after the mutex and the messages and before outerSink_. Initialisation follows that
    // order, so current_ points to a usable capture before collect is installed.
    LogCapture* outer_;
    LogSink outerSink_;
};

} // namespace zelvo::test
