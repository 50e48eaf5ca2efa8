// The batch tool used as a hostile user would, each case as a process of its own, with
// what it leaves on disk checked: outputs that name one file, Ctrl+C while it writes,
// an unwritable standard output, a tight memory limit, files that cannot be written,
// arguments full of terminal controls, - for standard output, streams named as files,
// symbolic and hard links, protected files and folder prefixes.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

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
      {{"--series", "same.csv", "--runs", "hard.csv"}, "hard.csv"},                  // a hard link to it
      {{"--stats", "dangling.csv", "--runs", "nothere.csv"}, "dangling.csv"},        // a link to what is not there
      {{"--repeat", "2", "--stats", "-", "--runs", "/dev/stdout"}, "both write standard output"},
      {{"--series", "/proc/self/fd/1", "--runs", "-"}, "both write standard output"},
      {{"--image", "pics/", "--series", "pics/slot1.png"}, "'pics/slot1.png'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const fs::path dir = FreshDirectory("same-file");
    std::ofstream(dir / "same.csv") << "kept\n";
    fs::create_symlink("same.csv", dir / "link.csv");
    fs::create_hard_link(dir / "same.csv", dir / "hard.csv");
    fs::create_symlink("nothere.csv", dir / "dangling.csv");
    fs::create_directory(dir / "pics");
    const ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    ExpectOneLine(run);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(Listing(dir), (Names{"dangling.csv", "hard.csv", "link.csv", "pics", "same.csv"}));
    EXPECT_EQ(ReadFile(dir / "same.csv"), "kept\n");
    EXPECT_TRUE(fs::is_empty(dir / "pics"));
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

// Every target is looked at before the batch runs: the first that cannot be written is
// the one line, with its real reason, and nothing is written, the table neither.
TEST(BadOutputs, ATargetThatCannotBeWrittenIsOneLineAndNothingIsWritten) {
  struct Case {
    std::vector<std::string> args;  // after the outputs below, so that they take their place
    std::string message;
    bool ordinaryUser = false;
  };
  const Case cases[] = {
      {{"--stats", "no/such/dir/s.csv"},
       "the statistics to 'no/such/dir/s.csv': its folder 'no/such/dir' does not exist"},
      {{"--stats", "plain/s.csv"}, "the statistics to 'plain/s.csv': 'plain' is not a folder"},
      {{"--stats", "taken"}, "the statistics to 'taken': is a directory"},
      {{"--stats", "taken/"}, "the statistics to 'taken/': is a directory"},
      {{"--stats", "/"}, "the statistics to '/': is a directory"},
      {{"--stats", "plain/"}, "the statistics to 'plain/': ends with '/', as a folder's name does"},
      {{"--stats", "locked.csv"}, "the statistics to 'locked.csv': is read-only"},
      {{"--stats", "/proc/version"}, "the statistics to '/proc/version': is read-only"},
      {{"--stats", "loop.csv"}, "the statistics to 'loop.csv': Too many levels of symbolic links"},
      {{"--stats", "/proc/self/fd/9"}, "the statistics to '/proc/self/fd/9': descriptor 9 is not open"},
      {{"--plots", "nodir/p"}, "the Avrami plot to 'nodir/p-avrami.svg': its folder 'nodir' does not exist"},
      {{"--image", "nodir/"}, "the picture of slot 1 to 'nodir/slot1.png': its folder 'nodir' does not exist"},
      // Every output in a folder this user may not write: the first of them.
      {{"--runs", "ro/r.csv", "--stats", "ro/s.csv", "--series", "ro/series.csv", "--image", "ro/f", "--plots", "ro/p"},
       "the runs to 'ro/r.csv': its folder 'ro' takes no new file: Permission denied",
       true},
  };
  const Names fixture = {"locked.csv", "loop.csv", "plain", "ro", "taken"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path dir = FreshDirectory("unwritable");
    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::ofstream(dir / "plain") << "a file\n";
    std::ofstream(dir / "locked.csv") << "kept\n";
    fs::permissions(dir / "locked.csv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("loop.csv", dir / "loop.csv");
    std::vector<std::string> args = {"--field", "500",   "spherulite:5", "cylindrite:3:4",
                                     "--runs",  "r.csv", "--series",     "series.csv",
                                     "--image", "f",     "--plots",      "p"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = RunTool(dir, args, {.ordinaryUser = c.ordinaryUser});
    EXPECT_EQ(run.exitStatus, 1);
    ExpectOneLine(run);
    EXPECT_EQ(run.err.rfind("polycryst-batch: cannot write " + c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Listing(dir), fixture);
    EXPECT_TRUE(fs::is_empty(dir / "taken"));
    EXPECT_TRUE(fs::is_empty(dir / "ro"));
    EXPECT_EQ(ReadFile(dir / "locked.csv"), "kept\n");
    fs::remove_all(dir);
  }
}

// A failure found only while writing (a full disk) stops the batch there: the files before
// it stay whole, none after it is begun, and no table follows.
TEST(BadOutputs, AFailureWhileWritingIsTheLastThingDone) {
  const fs::path dir = FreshDirectory("full-disk");
  const ToolRun run = RunTool(dir, {"--field", "500", "spherulite:5", "--runs", "r.csv", "--stats", "/dev/full",
                                    "--series", "series.csv", "--image", "f"});
  EXPECT_EQ(run.exitStatus, 1);
  ExpectOneLine(run);
  EXPECT_NE(run.err.find("the statistics to '/dev/full': No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Listing(dir), Names{"r.csv"});
  EXPECT_EQ(ReadFile(dir / "r.csv").rfind("run,repeat,seed,", 0), 0u);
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

// A stream named as a file is written where it stands, through the descriptor this
// process has: `--runs /dev/stdout >> lab.log` keeps the log's lines, and the table
// follows the CSV.
TEST(Streams, AreWrittenInPlaceThroughTheirDescriptor) {
  const fs::path dir = FreshDirectory("streams");
  const std::vector<std::string> batch = {"--field", "500", "spherulite:5", "--runs"};
  std::vector<std::string> args = batch;
  args.push_back("r.csv");
  const ToolRun reference = RunTool(dir, args);
  ASSERT_EQ(reference.exitStatus, 0) << reference.err;
  const std::string runs = ReadFile(dir / "r.csv");
  fs::remove(dir / "r.csv");
  struct Case {
    const char* target;
    bool standardError;  // the log is standard error, else standard output
  };
  const Case cases[] = {
      {"/dev/stdout", false}, {"/proc/self/fd/1", false},
      {"/dev/fd/1", false},   {"lab.log", false},  // the file that standard output is, by its name
      {"/dev/stderr", true},  {"/proc/self/fd/2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const fs::path log = dir / "lab.log";
    std::ofstream(log) << "old\n";
    testing::ToolSettings settings{.append = true};
    (c.standardError ? settings.standardError : settings.standardOutput) = log.string();
    args.back() = c.target;
    const ToolRun run = RunTool(dir, args, settings);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadFile(log), "old\n" + runs + (c.standardError ? "" : reference.out));
    if (c.standardError) {
      EXPECT_EQ(run.out, reference.out);
    }
    EXPECT_EQ(Listing(dir), Names{"lab.log"});
  }
  fs::remove_all(dir);
}

// A FIFO and a socket named as outputs are written in place, not replaced by a file.
// Both are opened for reading first, so the tool writes the small CSV without waiting
// and the test reads it after the tool has ended.
TEST(Streams, AFifoAndASocketAreWrittenInPlace) {
  const fs::path dir = FreshDirectory("fifo");
  const ToolRun reference = RunTool(dir, {"--field", "500", "spherulite:5", "--runs", "r.csv"});
  ASSERT_EQ(reference.exitStatus, 0) << reference.err;
  const std::string runs = ReadFile(dir / "r.csv");
  fs::remove(dir / "r.csv");
  for (const bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "socket" : "FIFO");
    const fs::path endpoint = dir / (socket ? "socket" : "fifo");
    int listening = -1;
    int reading = -1;
    if (socket) {
      listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(endpoint.string().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, endpoint.c_str());
      ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(::listen(listening, 1), 0);
    } else {
      ASSERT_EQ(::mkfifo(endpoint.c_str(), 0600), 0);
      reading = ::open(endpoint.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    const ToolRun run = RunTool(dir, {"--field", "500", "spherulite:5", "--runs", endpoint.filename().string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    if (socket) reading = ::accept(listening, nullptr, nullptr);
    std::string received;
    char buffer[4096];
    for (ssize_t n; reading >= 0 && (n = ::read(reading, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    EXPECT_EQ(received, runs);
    EXPECT_EQ(fs::status(endpoint).type(), socket ? fs::file_type::socket : fs::file_type::fifo);
    EXPECT_EQ(Listing(dir), Names{endpoint.filename().string()});
    ::close(reading);
    if (socket) ::close(listening);
    fs::remove(endpoint);
  }
  fs::remove_all(dir);
}

// A symbolic link is followed whether the file it names exists or not: that file is
// written, and the link stays as it was.
TEST(Links, AreFollowedWhetherTheirFileExistsOrNot) {
  struct Case {
    const char* link;
    const char* file;
  };
  for (const Case& c : {Case{"link.csv", "same.csv"}, Case{"dangling.csv", "nothere.csv"},
                        Case{"chain.csv", "same.csv"}, Case{"into-sub.csv", "sub/deep.csv"}}) {
    SCOPED_TRACE(c.link);
    const fs::path dir = FreshDirectory("links");
    std::ofstream(dir / "same.csv") << "kept\n";
    fs::create_directory(dir / "sub");
    const std::pair<const char*, const char*> links[] = {{"link.csv", "same.csv"},
                                                         {"dangling.csv", "nothere.csv"},
                                                         {"chain.csv", "link.csv"},
                                                         {"into-sub.csv", "sub/deep.csv"}};
    for (const auto& [name, target] : links) fs::create_symlink(target, dir / name);
    const ToolRun run = RunTool(dir, {"--field", "500", "--repeat", "2", "spherulite:5", "--stats", c.link});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (const auto& [name, target] : links) {
      EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
      EXPECT_EQ(fs::read_symlink(dir / name), target);
    }
    EXPECT_EQ(ReadFile(dir / c.file).rfind("run,mode,nuclei,", 0), 0u);
    if (std::string(c.file) != "same.csv") {
      EXPECT_EQ(ReadFile(dir / "same.csv"), "kept\n");
    }
    fs::remove_all(dir);
  }
}

// A replaced file keeps its mode and group; one with more than one hard link is written
// in place, so that every link shows the new content.
TEST(Replaced, FilesKeepTheirModeGroupAndHardLinks) {
  const fs::path dir = FreshDirectory("replaced");
  struct Case {
    const char* name;
    fs::perms mode;
  };
  const Case cases[] = {
      {"private.csv", fs::perms(0600)}, {"runnable.csv", fs::perms(0750)}, {"shared.csv", fs::perms(0640)}};
  // A group of this user's other than the one new files get, to see it kept.
  std::optional<gid_t> group;
  if (::geteuid() == 0) {
    group = 1;
  } else {
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i) {
      if (groups[i] != ::getegid()) group = groups[i];
    }
  }
  for (const Case& c : cases) {
    std::ofstream(dir / c.name) << "old\n";
    fs::permissions(dir / c.name, c.mode);
    if (group) {
      ASSERT_EQ(::chown((dir / c.name).c_str(), static_cast<uid_t>(-1), *group), 0);
    }
  }
  fs::create_hard_link(dir / "shared.csv", dir / "other.csv");
  const ToolRun run = RunTool(dir, {"--field", "500", "--repeat", "2", "spherulite:5", "--runs", "private.csv",
                                    "--stats", "shared.csv", "--series", "runnable.csv"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::status(dir / c.name).permissions(), c.mode);
    EXPECT_NE(ReadFile(dir / c.name), "old\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir / c.name).c_str(), &st), 0);
    if (group) {
      EXPECT_EQ(st.st_gid, *group);
    }
  }
  EXPECT_EQ(fs::hard_link_count(dir / "shared.csv"), 2u);
  EXPECT_TRUE(fs::equivalent(dir / "shared.csv", dir / "other.csv"));
  EXPECT_EQ(ReadFile(dir / "other.csv").rfind("run,mode,nuclei,", 0), 0u);
  EXPECT_EQ(Listing(dir), (Names{"other.csv", "private.csv", "runnable.csv", "shared.csv"}));
  fs::remove_all(dir);
}

// --image and --plots with a folder's name (ending in '/', or . or ..) write inside it.
TEST(Prefixes, AFolderPrefixGivesTheNamesInsideIt) {
  const fs::path dir = FreshDirectory("prefix");
  fs::create_directories(dir / "pics" / "sub");
  const ToolRun run = RunTool(dir / "pics" / "sub",
                              {"--field", "500", "spherulite:3", "spherulite:4", "--image", "../", "--plots", "."});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(Listing(dir / "pics"), (Names{"slot1.png", "slot2.png", "sub"}));
  EXPECT_EQ(Listing(dir / "pics" / "sub"), (Names{"avrami.svg", "rate.svg"}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace polycryst::batch
