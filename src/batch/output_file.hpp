#pragma once
// Output files that are never seen half-written, and that take nothing from what was there.
//
// An output's name is followed to what it writes before anything is written: its
// symbolic links are followed, a dangling one too (the file it names is made; the link
// stays). Then, by what is found there:
//   - nothing yet, or a file with one link: the bytes go into a new file beside it (in
//     its folder, so that the rename stays on one file system), which is flushed to disk
//     and then renamed over it: a reader, a crash or an interrupted batch finds the old
//     file or the whole new one, never a part of it, and a failure removes the new file.
//     The new file gets the old one's mode, and its owner and group where allowed;
//   - a file with more than one hard link is written in place once its whole content is
//     ready, with room for all of it reserved first, so that every link shows the new
//     content (a new file renamed over one link would part it from the others);
//   - a device, a FIFO or a socket, and a descriptor of this process (/dev/stdout,
//     /dev/stderr, /dev/fd/N, /proc/self/fd/N, and the file that standard output or
//     standard error is) are written in place, a descriptor through itself, so that
//     `>> log` keeps what the log held and where the shell appends;
//   - a file that no one may write (no write permission bit), that this user may not
//     write, a directory or a block device is refused with its reason.
// The signals that end a program from outside (SIGINT from Ctrl+C, SIGTERM, SIGHUP,
// SIGQUIT) are held back while a file is made and renamed or rewritten, and take effect
// right after: the file being written is finished, those after it are not begun.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace polycryst::batch {

struct OutputTarget {
  enum class Way {
    NewFile,     // nothing there: made beside and renamed into place
    Replace,     // a file with one link: replaced by a new one made beside it
    Rewrite,     // a file with more than one hard link: written in place
    Stream,      // a character device or a FIFO: opened and written in place
    Socket,      // a local socket: connected to and written
    Descriptor,  // a descriptor of this process: written through it
  };
  Way way = Way::NewFile;
  std::string path;     // with its links followed and absolute; empty for a descriptor
  int descriptor = -1;  // of Way::Descriptor
  // The device and inode of what is there, if anything: two names of one file meet here.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> identity;
};

// Follows name to its target. False with the reason in words ("is a directory", "its
// folder 'x' does not exist", "is read-only") when it cannot be written; target.path is
// then the name as far as it was followed, made absolute and normal.
bool FindTarget(const std::string& name, OutputTarget& target, std::string& error);

// A descriptor of this process, as standard output (1) is for a FILE of -.
OutputTarget DescriptorTarget(int descriptor);

// Whether two targets write one file: one descriptor, one device and inode, or one path.
bool SameTarget(const OutputTarget& a, const OutputTarget& b);

// Finds name's target again (it may have changed while the batch ran) and writes bytes
// there; false with the reason when it fails.
bool WriteWholeFile(const std::string& name, std::string_view bytes, std::string& error);

}  // namespace polycryst::batch
