/// Paths that name something other than a regular file, for readers that must refuse them at once.
#pragma once

#include "tests/support/TempDir.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelvo::test {

/// A named pipe that nothing writes to. Opening it to read would wait for ever; after a few seconds the pipe
/// lets such a reader go, with nothing to read, and remembers that it had to.
class IdlePipe {
public:
    IdlePipe(const TempDir& folder, const std::string& name);
    ~IdlePipe();
    IdlePipe(const IdlePipe&) = delete;
    IdlePipe& operator=(const IdlePipe&) = delete;

    const std::string& path() const { return path_; }
    bool keptAReaderWaiting() const { return keptWaiting_; }

private:
    void releaseReaders();

    std::string path_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::atomic<bool> keptWaiting_ = false;
    std::thread releaser_;
};

/// A device that never ends, the pipe, a folder, and a file that the kernel makes up and calls empty.
inline std::vector<std::string> specialFiles(const TempDir& folder, const IdlePipe& pipe) {
    return {"/dev/zero", pipe.path(), folder.path(), "/proc/self/status"};
}

} // namespace zelvo::test
