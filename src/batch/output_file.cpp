#include "batch/output_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "batch/options.hpp"

namespace polycryst::batch {

namespace {

namespace fs = std::filesystem;
using Way = OutputTarget::Way;

// Links followed one after another before a name is taken for a loop, as the system does.
constexpr int MaxLinks = 40;

// Holds back the signals that end a program from outside while it lives.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Fail(std::string& error, int code, std::string_view before = {}) {
  error = std::string(before) + std::strerror(code);
  return false;
}

bool Refuse(std::string& error, std::string reason) {
  error = std::move(reason);
  return false;
}

std::pair<std::uint64_t, std::uint64_t> IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Whether this user may do mode (W_OK, X_OK) to path, as the system will judge it.
bool Permitted(const fs::path& path, int mode) {
#ifdef __EMSCRIPTEN__
  return ::access(path.c_str(), mode) == 0;
#else
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
#endif
}

// "3" as a descriptor's number, or -1.
int DescriptorNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The descriptor a name stands for by itself (/dev/stdout, /dev/fd/3, /proc/self/fd/3),
// or -1: where there is no /proc to follow these links to this process (under node),
// the name is all there is.
int DescriptorNamed(std::string_view name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (name.starts_with(folder)) return DescriptorNumber(name.substr(folder.size()));
  }
  return -1;
}

// Whether a folder, its links resolved, lists this process's descriptors: /proc/PID/fd
// or /proc/PID/task/TID/fd. Its entries look like links to the files the descriptors
// are open on, but opening one opens that file anew, at its start.
bool IsOwnDescriptorFolder(const fs::path& folder) {
#ifdef __EMSCRIPTEN__
  static_cast<void>(folder);
  return false;  // node's descriptors are not this program's
#else
  if (folder.filename() != "fd") return false;
  fs::path owner = folder.parent_path();
  if (owner.parent_path().filename() == "task") owner = owner.parent_path().parent_path();
  return owner == fs::path("/proc") / std::to_string(::getpid());
#endif
}

bool FoundDescriptor(int descriptor, OutputTarget& target, std::string& error) {
  target = DescriptorTarget(descriptor);
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) return Refuse(error, "descriptor " + std::to_string(descriptor) + " is not open");
  if ((flags & O_ACCMODE) == O_RDONLY) {
    return Refuse(error, "descriptor " + std::to_string(descriptor) + " is open for reading only");
  }
  return true;
}

// Standard output or standard error when it is open on the file st, or -1. Such a file is
// written through the descriptor, after what the shell's `>>` found there.
int StandardStreamOn(const struct stat& st) {
  for (const int descriptor : {1, 2}) {
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || IdentityOf(opened) != IdentityOf(st)) continue;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return descriptor;
  }
  return -1;
}

// A new file or its replacement is made in the folder, so the folder must take one.
bool FolderTakesFiles(const fs::path& folder, const std::string& shown, std::string& error, std::string_view before) {
  if (Permitted(folder, W_OK | X_OK)) return true;
  return Fail(error, errno, std::string(before) + "its folder " + Quote(shown) + " takes no new file: ");
}

bool FoundExisting(const struct stat& st, const fs::path& folder, const std::string& shown, OutputTarget& target,
                   std::string& error) {
  target.identity = IdentityOf(st);
  if (S_ISDIR(st.st_mode)) return Refuse(error, "is a directory");
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    target.way = Way::Stream;
    return Permitted(target.path, W_OK) || Fail(error, errno, "cannot be written: ");
  }
  if (S_ISSOCK(st.st_mode)) {
    target.way = Way::Socket;
    return true;
  }
  if (!S_ISREG(st.st_mode)) return Refuse(error, "is a block device, which is not replaced or written");
  if (const int stream = StandardStreamOn(st); stream >= 0) return FoundDescriptor(stream, target, error);
  // No write permission for anyone: kept from changes on purpose, which root too respects here.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Refuse(error, "is read-only");
  if (!Permitted(target.path, W_OK)) return Fail(error, errno, "cannot be written: ");
  if (st.st_nlink > 1) {
    target.way = Way::Rewrite;
    return true;
  }
  target.way = Way::Replace;
  return FolderTakesFiles(folder, shown, error, "cannot be replaced: ");
}

// The name of a folder rather than of a file: it ends with '/', or in . or ..
bool NamesFolder(const fs::path& p) { return p.filename().empty() || p.filename() == "." || p.filename() == ".."; }

bool RefuseFolderName(const fs::path& p, std::string& error) {
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Refuse(error, "is a directory");
  return Refuse(error, "ends with '/', as a folder's name does, not a file's");
}

// The folder a file is in, with its links resolved; the reason when there is none.
bool FindFolder(const fs::path& given, const std::string& shown, fs::path& folder, std::string& error) {
  std::error_code ec;
  folder = fs::canonical(given, ec);
  if (ec == std::errc::no_such_file_or_directory) {
    return Refuse(error, "its folder " + Quote(shown) + " does not exist");
  }
  if (ec == std::errc::not_a_directory || (!ec && !fs::is_directory(folder, ec))) {
    return Refuse(error, Quote(shown) + " is not a folder");
  }
  if (ec) return Fail(error, ec.value(), "its folder " + Quote(shown) + ": ");
  return true;
}

}  // namespace

OutputTarget DescriptorTarget(int descriptor) {
  OutputTarget target;
  target.way = Way::Descriptor;
  target.descriptor = descriptor;
  struct stat st {};
  if (::fstat(descriptor, &st) == 0) target.identity = IdentityOf(st);
  return target;
}

bool FindTarget(const std::string& name, OutputTarget& target, std::string& error) {
  target = {};
  if (const int descriptor = DescriptorNamed(name); descriptor >= 0) return FoundDescriptor(descriptor, target, error);
  std::error_code ec;
  fs::path p = fs::absolute(name, ec);
  if (ec) p = name;
  target.path = p.lexically_normal().string();
  // The folder as the user wrote it, for messages; a link's target's folder after a link.
  std::string shown = fs::path(name).parent_path().string();
  if (shown.empty()) shown = ".";
  for (int links = 0; links <= MaxLinks; ++links) {
    if (NamesFolder(p)) return RefuseFolderName(p, error);
    fs::path folder;
    if (!FindFolder(p.parent_path(), shown, folder, error)) return false;
    if (IsOwnDescriptorFolder(folder)) {
      if (const int descriptor = DescriptorNumber(p.filename().string()); descriptor >= 0) {
        return FoundDescriptor(descriptor, target, error);
      }
    }
    p = folder / p.filename();
    target.path = p.string();
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return Fail(error, errno);
      target.way = Way::NewFile;
      return FolderTakesFiles(folder, shown, error, "");
    }
    if (!S_ISLNK(st.st_mode)) return FoundExisting(st, folder, shown, target, error);
    // A link is followed whether what it names exists or not: that file is written.
    const fs::path named = fs::read_symlink(p, ec);
    if (ec) return Fail(error, ec.value());
    p = named.is_absolute() ? named : folder / named;
    shown = p.parent_path().string();
  }
  return Fail(error, ELOOP);
}

bool SameTarget(const OutputTarget& a, const OutputTarget& b) {
  if (a.way == Way::Descriptor && b.way == Way::Descriptor && a.descriptor == b.descriptor) return true;
  if (a.identity && b.identity) return *a.identity == *b.identity;
  return !a.path.empty() && a.path == b.path;
}

namespace {

// before: what a failure means, ahead of its reason.
int CreateBeside(const fs::path& folder, mode_t mode, std::string_view before, std::string& temp, std::string& error) {
  const auto failed = [&](int code) {
    Fail(error, code, std::string(before) + "its folder " + Quote(folder.string()) + " takes no new file: ");
    return -1;
  };
  // Named after the process, so that batches running side by side do not meet; a name
  // left by a killed batch of the same number is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = ".polycryst-batch-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    temp = (folder / name).string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return failed(errno);
  }
  return failed(EEXIST);
}

// The old file's owner and group where allowed (only root gives a file away; a user may
// give it one of their groups), then its mode: a 600 file stays private, a 755 one runnable.
bool KeepProtection(int fd, const struct stat& old, std::string& error) {
#ifndef __EMSCRIPTEN__
  // Where neither is allowed the new file is this user's, in their group, as any new file.
  [[maybe_unused]] const bool owned =
      ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
#endif
  const mode_t mode = old.st_mode & 07777;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return Fail(error, errno);
  if ((now.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0) return true;
  return Fail(error, errno, "cannot give the new file the old one's mode: ");
}

bool ReplaceBeside(const std::string& path, std::string_view bytes, std::string& error) {
  struct stat old {};
  const bool replacing = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const HeldSignals held;
  std::string temp;
  // Private until it has the old file's protection; a new file as the umask makes it.
  const int fd = CreateBeside(fs::path(path).parent_path(), replacing ? 0600 : 0666,
                              replacing ? "cannot be replaced: " : "", temp, error);
  if (fd < 0) return false;
  bool ok = !replacing || KeepProtection(fd, old, error);
  if (ok && !(WriteAll(fd, bytes) && (::fsync(fd) == 0 || errno == EINVAL))) ok = Fail(error, errno);
  if (::close(fd) != 0 && ok) ok = Fail(error, errno);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = Fail(error, errno, "cannot be replaced: ");
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Room on the disk for size bytes from the start, so that a full disk fails before the
// old content is touched; where the file system cannot reserve, the writing goes ahead.
bool Reserve(int fd, std::size_t size) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (size == 0) return true;
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP ||
         errno == ENOSYS;
#else
  static_cast<void>(fd);
  static_cast<void>(size);
  return true;
#endif
}

bool RewriteInPlace(const std::string& path, std::string_view bytes, std::string& error) {
  const HeldSignals held;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, errno);
  bool ok = Reserve(fd, bytes.size()) && WriteAll(fd, bytes) &&
            ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && (::fsync(fd) == 0 || errno == EINVAL);
  if (!ok) Fail(error, errno);
  if (::close(fd) != 0 && ok) ok = Fail(error, errno);
  return ok;
}

// A device or a FIFO; not held against signals, as a FIFO may wait for its reader.
bool WriteInPlace(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, errno);
  bool ok = WriteAll(fd, bytes);
  if (!ok) Fail(error, errno);
  if (::close(fd) != 0 && ok) ok = Fail(error, errno);
  return ok;
}

bool WriteToSocket(const std::string& path, std::string_view bytes, std::string& error) {
#ifdef __EMSCRIPTEN__
  static_cast<void>(path);
  static_cast<void>(bytes);
  return Refuse(error, "is a socket, which cannot be written under node");
#else
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return Refuse(error, "is a socket whose name is too long to connect to");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(error, errno);
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && WriteAll(fd, bytes);
  if (!ok) Fail(error, errno, "is a socket: ");
  ::close(fd);
  return ok;
#endif
}

}  // namespace

bool WriteWholeFile(const std::string& name, std::string_view bytes, std::string& error) {
  OutputTarget target;
  if (!FindTarget(name, target, error)) return false;
  switch (target.way) {
    case Way::Descriptor: return WriteAll(target.descriptor, bytes) || Fail(error, errno);
    case Way::Stream: return WriteInPlace(target.path, bytes, error);
    case Way::Socket: return WriteToSocket(target.path, bytes, error);
    case Way::Rewrite: return RewriteInPlace(target.path, bytes, error);
    case Way::NewFile:
    case Way::Replace: return ReplaceBeside(target.path, bytes, error);
  }
  return false;
}

}  // namespace polycryst::batch
