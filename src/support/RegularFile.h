/// Reads a file named by a path from outside. Only a regular file is read, through one descriptor that is
/// checked once it is open, so that a path swapped meanwhile for a device, a pipe or a folder is not read,
/// and nothing blocks on one. Any thread may call it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zelvo {

/// The largest file read from a path. The largest document, 64 MiB of text once inflated, takes less than
/// 86 MiB in its Base64 container; no tuning, filter or preset comes near this, and a phone cannot spare
/// more.
inline constexpr size_t kMaxRegularFileBytes = size_t{128} << 20;

/// The whole content of the regular file at `path` (UTF-8). Nothing, as for a missing file, when it cannot
/// be opened, is anything but a regular file, is larger than `kMaxRegularFileBytes`, or holds more than the
/// size it had when it was opened: the files that a kernel makes up, as under /proc, say that they are empty.
std::optional<std::string> readRegularFile(const std::string& path);

/// Whether `path` names a regular file, or a link to one, which `readRegularFile` would read if it is not too
/// large. Nothing is opened.
bool isRegularFile(const std::string& path);

} // namespace zelvo
