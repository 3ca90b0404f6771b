#include "support/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvo {
namespace {

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }

private:
    int descriptor_;
};

/// Fewer bytes than asked for only at the end of the file; -1 on an error.
ssize_t readFully(int descriptor, char* bytes, size_t numBytes) {
    size_t done = 0;
    while (done < numBytes) {
        const ssize_t numRead = ::read(descriptor, bytes + done, numBytes - done);
        if (numRead < 0 && errno == EINTR)
            continue;
        if (numRead < 0)
            return -1;
        if (numRead == 0)
            break;
        done += static_cast<size_t>(numRead);
    }
    return static_cast<ssize_t>(done);
}

bool isRegular(const struct stat& status) {
    return S_ISREG(status.st_mode);
}

} // namespace

std::optional<std::string> readRegularFile(const std::string& path) {
    // Opening some devices does something by itself, so they are not opened at all when the path shows them.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !isRegular(status))
        return std::nullopt;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait for one.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !isRegular(status) || status.st_size < 0 ||
        static_cast<uintmax_t>(status.st_size) > kMaxRegularFileBytes)
        return std::nullopt;

    std::string content(static_cast<size_t>(status.st_size), '\0');
    const ssize_t numRead = readFully(file.get(), content.data(), content.size());
    char beyond = 0;
    if (numRead < 0 || readFully(file.get(), &beyond, 1) != 0)
        return std::nullopt;
    content.resize(static_cast<size_t>(numRead));
    return content;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && isRegular(status);
}

} // namespace zelvo
