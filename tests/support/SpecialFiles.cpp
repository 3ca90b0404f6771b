/*
 * Creates a named pipe and runs a thread that frees a reader stuck on it. The destructor sets the
 * flag under the mutex, wakes the thread and joins it, so the thread never outlives the object.
 */
#include "tests/support/SpecialFiles.h"

#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvo::test {

IdlePipe::IdlePipe(const TempDir& folder, const std::string& name) : path_(folder.path() + "/" + name) {
    if (::mkfifo(path_.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the pipe " + path_);
    releaser_ = std::thread([this] { releaseReaders(); });
}

IdlePipe::~IdlePipe() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    releaser_.join();
}

void IdlePipe::releaseReaders() {
    using namespace std::chrono_literals;
    std::unique_lock lock(mutex_);
    if (stopped_.wait_for(lock, 5s, [this] { return stop_; }))
        return;
    // A writer that opens and closes the pipe ends a reader's wait, and its read finds the end.
    while (!stopped_.wait_for(lock, 50ms, [this] { return stop_; })) {
        // With O_NONBLOCK this open fails at once while no reader has the pipe open, so a valid
        // descriptor means one was there.
        const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            keptWaiting_ = true;
            ::close(writer);
        }
    }
}

} // namespace zelvo::test
