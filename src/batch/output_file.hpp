#pragma once
// Output files that are never seen half-written.
//
// The bytes go into a new file beside the target (in its directory, so that the rename
// stays on one file system), which is flushed to disk and then renamed over the target:
// a reader, a crash or an interrupted batch finds the old file or the whole new one,
// never a part of it, and a failure removes the new file. The signals that end a program
// from outside (SIGINT from Ctrl+C, SIGTERM, SIGHUP, SIGQUIT) are held back from the
// creation of that file to its rename and take effect right after: the file being
// written is finished, those after it are not begun. A target that is a symbolic link
// keeps the link and replaces the file it names. A device, a pipe or a socket
// (/dev/null, /dev/stdout) cannot be replaced and is written in place.

#include <string>
#include <string_view>

namespace polycryst::batch {

// False with the system's reason ("No such file or directory") when it fails.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// Whether two paths name the same file: the same path once made absolute and normal
// with the symbolic links of its existing part resolved, or one file reached by two
// hard links.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace polycryst::batch
