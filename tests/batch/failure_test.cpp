// The batch tool used as a hostile user would, each case as a process of its own, with
// what it leaves on disk checked: outputs that name one file, Ctrl+C while it writes,
// an unwritable standard output, a tight memory limit, files that cannot be written,
// arguments full of terminal controls, and - for standard output.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>

#include "toolkit/utf8.hpp"
#include "tool_process.hpp"

namespace polycryst::batch {
namespace {

using testing::FreshDirectory;
using testing::Listing;
using testing::ReadFile;
using testing::RunTool;
using testing::ToolRun;
namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// A message is one line.
void ExpectOneLine(const ToolRun& run) {
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

// Eight runs in the small field and every output; the order in which the tool writes
// them: runs, statistics, series, pictures, plots.
const std::vector<std::string> EveryOutput = {
    "--field", "500", "spherulite:30", "spherulite:5", "cylindrite:20:10", "spherulite:80", "cylindrite:5:50",
    "spherulite:200", "spherulite:1", "cylindrite:60:3", "--runs", "r.csv", "--stats", "s.csv", "--series",
    "series.csv", "--image", "f", "--plots", "p"};

TEST(BadOutputs, TwoOutputsNamingOneFileAreABadArgument) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"--series", "f-slot1.png", "--image", "f"}, "'f-slot1.png'"},
      {{"--runs", "s.csv", "--stats", "./sub/../s.csv"}, "--stats"},
      {{"--plots", "p", "spherulite:3", "--series", "p-rate.svg"}, "'p-rate.svg'"},
      {{"--repeat", "2", "--stats", "same.csv", "--runs", "link.csv"}, "link.csv"},  // a symbolic link to it
      {{"--series", "same.csv", "--runs", "hard.csv"}, "hard.csv"},                // a hard link to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const fs::path dir = FreshDirectory("same-file");
    std::ofstream(dir / "same.csv") << "kept\n";
    fs::create_symlink("same.csv", dir / "link.csv");
    fs::create_hard_link(dir / "same.csv", dir / "hard.csv");
    const ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    ExpectOneLine(run);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(Listing(dir), (Names{"hard.csv", "link.csv", "same.csv"}));
    EXPECT_EQ(ReadFile(dir / "same.csv"), "kept\n");
    fs::remove_all(dir);
  }
}

// Ctrl+C while a file is being written: the tool finishes and renames that file, then
// ends by the signal before the next one; nothing half-written, no file left beside.
// Ctrl+C before the writing leaves nothing at all.
TEST(Interrupted, EveryOutputIsWholeOrAbsent) {
  const fs::path whole = FreshDirectory("uninterrupted");
  ASSERT_EQ(RunTool(whole, EveryOutput).exitStatus, 0);

  const fs::path dir = FreshDirectory("interrupted");
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
  bool sawTemporary = false;
  const ToolRun run = RunTool(dir, EveryOutput, {.whileRunning = [&](pid_t pid) {
                                // The first file created is the one being written beside its target.
                                pollfd p{watch, POLLIN, 0};
                                if (::poll(&p, 1, 60000) == 1) {
                                  alignas(inotify_event) char buffer[4096];
                                  sawTemporary = ::read(watch, buffer, sizeof buffer) > 0;
                                }
                                ::kill(pid, SIGINT);
                              }});
  ::close(watch);
  ASSERT_TRUE(sawTemporary);
  EXPECT_EQ(run.signal, SIGINT);
  ASSERT_EQ(Listing(dir), (Names{"r.csv"}));
  EXPECT_EQ(ReadFile(dir / "r.csv"), ReadFile(whole / "r.csv"));

  fs::remove_all(dir);
  fs::create_directories(dir);
  const ToolRun early = RunTool(dir, EveryOutput, {.whileRunning = [](pid_t pid) { ::kill(pid, SIGINT); }});
  EXPECT_EQ(early.signal, SIGINT);
  EXPECT_TRUE(Listing(dir).empty());
  fs::remove_all(dir);
  fs::remove_all(whole);
}

TEST(BadOutputs, UnwritableStandardOutputIsNamed) {
  const fs::path dir = FreshDirectory("full");
  const ToolRun run = RunTool(dir, {"--field", "500", "--series", "s.csv"}, {.standardOutput = "/dev/full"});
  EXPECT_EQ(run.exitStatus, 1);
  ExpectOneLine(run);
  EXPECT_NE(run.err.find("standard output: No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(Listing(dir), Names{"s.csv"});  // the files come first, whole
  fs::remove_all(dir);
}

TEST(BadOutputs, EachFileThatCannotBeWrittenIsNamedWithItsReason) {
  const fs::path dir = FreshDirectory("unwritable");
  fs::create_directory(dir / "taken");
  std::ofstream(dir / "plain") << "a file\n";
  const ToolRun run = RunTool(dir, {"--field", "500", "--series", "no/such/dir/s.csv", "--runs", "taken", "--stats",
                                    "plain/s.csv", "--image", "f"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
  for (const char* reason : {"the series to 'no/such/dir/s.csv': No such file or directory",
                             "the runs to 'taken': Is a directory", "'plain/s.csv': Not a directory"}) {
    EXPECT_NE(run.err.find(reason), std::string::npos) << reason << " in " << run.err;
  }
  // The others are written; nothing is left beside the targets.
  EXPECT_EQ(Listing(dir), (Names{"f-slot1.png", "plain", "taken"}));
  EXPECT_TRUE(fs::is_empty(dir / "taken"));
  EXPECT_NE(run.out.find("Spher."), std::string::npos);
  fs::remove_all(dir);
}

TEST(BadOutputs, OutOfMemoryEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any of these limits";
#else
  // Whatever the limit, the tool ends with 0, or with 1 and one line, never by a signal,
  // and its output is whole or absent. Below some limit it is out of memory.
  int failures = 0;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--threads", "1", "--field", "2000", "spherulite:2500", "--series", "s.csv"},
        {"--repeat", "3", "--threads", "3", "--field", "2000", "spherulite:2500", "--series", "s.csv"}}) {
    for (const rlim_t megabytes : {8, 16, 24, 32, 48, 64, 128}) {
      SCOPED_TRACE(::testing::Message() << megabytes << " MB for " << args[1]);
      const fs::path dir = FreshDirectory("memory");
      const ToolRun run = RunTool(dir, args, {.addressSpace = megabytes << 20});
      EXPECT_EQ(run.signal, 0);
      if (run.exitStatus == 127) continue;  // too little for the program to be loaded at all
      if (run.exitStatus == 1) {
        ++failures;
        ExpectOneLine(run);
        EXPECT_TRUE(run.err.find("out of memory") != std::string::npos ||
                    run.err.find("cannot start a thread") != std::string::npos)
            << run.err;
        EXPECT_TRUE(Listing(dir).empty());
      } else {
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(Listing(dir), Names{"s.csv"});
      }
      fs::remove_all(dir);
    }
  }
  EXPECT_GT(failures, 0);
#endif
}

// No byte of an argument reaches the terminal as a control: the message is UTF-8 with
// no control character but its final newline, no C1 control, no bidirectional override.
TEST(BadArguments, HostileTextIsEscapedAndShortened) {
  const std::string hostile[] = {
      "spherulite:\x1b]0;owned\x07", "spherulite:\xc2\x9b" "2J", "spherulite:\x9b" "2J\xff\xfe",
      "cylindrite:1:\xe2\x80\xae" "oof", "--plate=\r\x1b[1A", std::string(5000, 'x') + "\x1b",
  };
  for (const std::string& arg : hostile) {
    const fs::path dir = FreshDirectory("hostile");
    const ToolRun run = RunTool(dir, {arg, "--series", "s.csv"});
    EXPECT_EQ(run.exitStatus, 2);
    ExpectOneLine(run);
    EXPECT_LT(run.err.size(), 300u);
    for (std::size_t i = 0; i < run.err.size();) {
      const toolkit::Utf8Unit u = toolkit::NextUtf8(run.err, i);
      EXPECT_TRUE(u.valid) << "byte " << i << " of " << run.err;
      const char32_t c = u.codePoint;
      EXPECT_FALSE((c < 0x20 && i + 1 != run.err.size()) || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e))
          << "character " << static_cast<unsigned>(c) << " at " << i;
      i += u.length;
    }
    EXPECT_TRUE(Listing(dir).empty());
    fs::remove_all(dir);
  }
}

TEST(StandardOutput, DashIsStandardOutputForTheCsvFiles) {
  const fs::path dir = FreshDirectory("dash");
  const ToolRun series = RunTool(dir, {"--field", "500", "--series", "-", "--image", "f"});
  EXPECT_EQ(series.exitStatus, 0) << series.err;
  EXPECT_EQ(series.out.rfind("slot,step,time,x,rate,rate_smooth\n1,0,", 0), 0u);
  EXPECT_EQ(series.out.find("Nr\t"), std::string::npos);  // the CSV stands instead of the table
  const ToolRun stats = RunTool(dir, {"--field", "500", "--repeat", "2", "--stats=-"});
  EXPECT_EQ(stats.out.rfind("run,mode,nuclei,height,field,plate,repeats,tend_mean", 0), 0u);
  EXPECT_EQ(Listing(dir), Names{"f-slot1.png"});  // and no file named -
  fs::remove_all(dir);
}

}  // namespace
}  // namespace polycryst::batch
