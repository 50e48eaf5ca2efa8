#include "sim/thread_pool.hpp"

#include <algorithm>

namespace polycryst::sim {

namespace {

// A web page without shared memory has no threads: starting one aborts.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool HaveThreads = false;
#else
constexpr bool HaveThreads = true;
#endif

}  // namespace

ThreadPool::ThreadPool(int threads) : threads_(std::max(threads, 1)) {
  if (!HaveThreads) return;
  for (int i = 1; i < std::max(threads, 1); ++i) workers_.emplace_back([this, i] { Work(i); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ThreadPool::RunTask(int tasks, Task task) {
  if (workers_.empty()) {
    // Without workers the tasks run one after another on the caller.
    for (int i = 0; i < std::max(tasks, 1); ++i) task(i);
    return;
  }
  if (tasks <= 1) {
    task(0);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    task_ = task;
    tasks_ = tasks;
    pending_ = std::min(tasks, Threads()) - 1;
    ++generation_;
  }
  start_.notify_all();
  task(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
}

void ThreadPool::Work(int index) {
  unsigned seen = 0;
  while (true) {
    Task task{};
    bool mine = false;
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      task = task_;
      mine = index < tasks_;
    }
    if (!mine) continue;  // not needed this time; the caller waits only for the others
    task(index);
    {
      std::lock_guard lock(mutex_);
      --pending_;
    }
    done_.notify_one();
  }
}

int MachineThreads() {
  if (!HaveThreads) return 1;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace polycryst::sim
