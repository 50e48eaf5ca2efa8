#include "sim/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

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

}  // namespace
}  // namespace polycryst::sim
