#include "sim/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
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

}  // namespace
}  // namespace polycryst::sim
