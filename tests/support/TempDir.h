/// A fresh folder for one test, removed with everything in it.
#pragma once

#include <string>
#include <string_view>

namespace zelvo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    /// Writes a file, making the folders in `name` too, and returns its full path.
    std::string write(const std::string& name, std::string_view content) const;

private:
    std::string path_;
};

/// The whole content of a file. Throws when it cannot be read.
std::string readFile(const std::string& path);

} // namespace zelvo::test
