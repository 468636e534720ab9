#pragma once

// Temporary files beside a file that is about to be replaced: named
// ".NAME" + a marker + six letters or digits, created for this process
// alone and locked while they are written. The lock tells a later writer of
// the same file that the temporary is still in use; the system drops it
// when the process ends, however it ends, so what a killed writer left is
// known by its name, its owner and its missing lock.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qide {

// The six letters or digits that make each temporary's name its own.
inline constexpr std::string_view kTempPattern = "XXXXXX";

// ".NAME" + Marker: what every temporary of `path` begins with.
std::string TempStem(const std::string& path, std::string_view marker);
// A new temporary beside `path`, locked; its name in `temp`. -1 (errno
// set) when none can be created.
int CreateLockedTemp(const std::string& path, std::string_view marker, std::string& temp);
// Removes the temporaries of `path` that a killed writer left: the user's
// own regular files of that name whose lock is gone.
void RemoveStaleTemps(const std::string& path, std::string_view marker);
// The mode a new file gets: 0666 less the umask (a temporary is created
// 0600, and given this before it takes a new file's place).
mode_t NewFileMode();

}  // namespace qide
