#include "batch/output_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace polycryst::batch {

namespace {

namespace fs = std::filesystem;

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

bool Fail(std::string& error, int code) {
  error = std::strerror(code);
  return false;
}

bool WriteInPlace(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, errno);
  const bool written = WriteAll(fd, bytes);
  const int code = errno;
  if (::close(fd) != 0 && written) return Fail(error, errno);
  return written || Fail(error, code);
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    return WriteInPlace(path, bytes, error);
  }
  fs::path target = path;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    const fs::path named = fs::weakly_canonical(target, ec);
    if (!ec) target = named;
  }
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();

  const HeldSignals held;
  // Named after the process, so that batches running side by side do not meet; a name
  // left by a killed batch of the same number is passed over.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = (dir / (".polycryst-batch-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp")).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99)) return Fail(error, errno);
  }
  bool ok = WriteAll(fd, bytes) && (::fsync(fd) == 0 || errno == EINVAL);
  int code = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Fail(error, code);
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const auto normal = [&](const std::string& p) {
    std::error_code e;
    fs::path full = fs::absolute(p, e);
    if (e) full = p;
    const fs::path resolved = fs::weakly_canonical(full, e);
    return (e ? full : resolved).lexically_normal();
  };
  if (normal(a) == normal(b)) return true;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace polycryst::batch
