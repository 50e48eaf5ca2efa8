#pragma once
// The batch tool as a process of its own, started with exactly the given arguments
// (no shell between), in a directory of the test's, with its output in files; and the
// files the batch tests share.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_rows.hpp"

namespace polycryst::batch::testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct ToolRun {
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

struct ToolSettings {
  std::string standardInput = {};                // a file for standard input; empty: the test's own
  std::string standardOutput = {};               // a file for standard output; empty: captured
  std::string standardError = {};                // a file for standard error; empty: captured
  bool append = false;                           // those files opened to append, as the shell's >> does
  bool ordinaryUser = false;                     // run as nobody if the tests run as root, who may write anywhere
  std::optional<rlim_t> addressSpace = {};       // RLIMIT_AS of the process, bytes
  std::function<void(pid_t)> whileRunning = {};  // called in the test once the tool runs
};

// The user and group nobody, for a tool run that must meet the permissions of files.
inline constexpr uid_t Nobody = 65534;

inline ToolRun RunTool(const fs::path& dir, const std::vector<std::string>& args, const ToolSettings& settings = {}) {
  const fs::path outFile = dir.parent_path() / (dir.filename().string() + ".stdout");
  const fs::path errFile = dir.parent_path() / (dir.filename().string() + ".stderr");
  const std::string outPath = settings.standardOutput.empty() ? outFile.string() : settings.standardOutput;
  const std::string errPath = settings.standardError.empty() ? errFile.string() : settings.standardError;
  const int mode = O_WRONLY | O_CREAT | (settings.append ? O_APPEND : O_TRUNC);
  std::vector<std::string> argv{POLYCRYST_BATCH_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), mode, 0666);
    const int err = ::open(errPath.c_str(), mode, 0666);
    const int in = settings.standardInput.empty() ? 0 : ::open(settings.standardInput.c_str(), O_RDONLY);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (settings.ordinaryUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) {
      ::_exit(126);
    }
    if (settings.addressSpace) {
      const rlimit limit{*settings.addressSpace, *settings.addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  if (settings.whileRunning) settings.whileRunning(pid);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ToolRun run;
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  if (settings.standardOutput.empty()) run.out = ReadFile(outFile);
  if (settings.standardError.empty()) run.err = ReadFile(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return run;
}

// An empty directory of its own for a test.
inline fs::path FreshDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("polycryst-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

using polycryst::testing::Rows;
using polycryst::testing::Split;

// The reference batches: one folder each, with the tool's arguments in command.txt.
inline const fs::path GoldenRoot = fs::path(POLYCRYST_TEST_DATA) / "golden";

// The arguments of command.txt, without the program name.
inline std::vector<std::string> GoldenArguments(const fs::path& dir) {
  std::vector<std::string> words;
  std::istringstream in(ReadFile(dir / "command.txt"));
  std::string w;
  while (in >> w) words.push_back(w);
  words.erase(words.begin());
  return words;
}

// The names of the files in dir, sorted.
inline std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace polycryst::batch::testing
