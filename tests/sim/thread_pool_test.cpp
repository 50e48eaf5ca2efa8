#include "sim/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace polycryst::sim {
namespace {

// A task that throws on a worker must reach the caller, not end the process, and the
// pool must go on working afterwards.
TEST(ThreadPool, AnExceptionOfAnyTaskReachesTheCaller) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the web build catches no exceptions: a throw ends the program";
#endif
  ThreadPool pool(3);
  for (int thrower : {0, 1, 2}) {
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(3,
                          [&](int index) {
                            ++ran;
                            if (index == thrower) throw std::runtime_error("task failed");
                          }),
                 std::runtime_error)
        << "thrown by task " << thrower;
    EXPECT_EQ(ran, 3);  // the others ran to their end before the caller went on
  }
  std::atomic<int> sum{0};
  pool.Run(3, [&](int index) { sum += index + 1; });
  EXPECT_EQ(sum, 6);
}

// More tasks than threads: each runs once, none is dropped, on the pool and without one.
TEST(ThreadPool, EveryTaskRunsOnceWhateverTheirNumber) {
  for (int threads : {1, 2, 3}) {
    ThreadPool pool(threads);
    for (int tasks : {1, 2, 3, 7, 16}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(tasks) + " tasks");
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(tasks));
      pool.Run(tasks, [&](int index) { ++runs[static_cast<std::size_t>(index)]; });
      for (const auto& r : runs) EXPECT_EQ(r, 1);
    }
  }
}

// Posted tasks run on the workers while the caller goes on; Wait gives their end and the
// first exception. The caller itself runs none of them.
TEST(ThreadPool, PostedTasksRunOnTheWorkersWhileTheCallerGoesOn) {
  ThreadPool pool(3);
  if (pool.Workers() == 0) GTEST_SKIP() << "a build without threads runs posted tasks at once";
  std::atomic<bool> release{false};
  std::vector<std::atomic<int>> runs(5);
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> onCaller{false};
  auto task = [&](int index) {
    while (!release) std::this_thread::yield();
    onCaller = onCaller || std::this_thread::get_id() == caller;
    ++runs[static_cast<std::size_t>(index)];
  };
  pool.Post(5, task);
  release = true;  // reached while the tasks wait for it: Post did not block
  pool.Wait();
  for (const auto& r : runs) EXPECT_EQ(r, 1);
  EXPECT_FALSE(onCaller);
#if !defined(__EMSCRIPTEN__)
  auto failing = [](int index) {
    if (index == 1) throw std::runtime_error("task failed");
  };
  pool.Post(2, failing);
  EXPECT_THROW(pool.Wait(), std::runtime_error);
#endif
}

}  // namespace
}  // namespace polycryst::sim
