#include "sim/thread_pool.hpp"

#include <signal.h>

#include <algorithm>
#include <system_error>

namespace polycryst::sim {

namespace {

// A web page without shared memory has no threads: starting one aborts.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool HaveThreads = false;
#else
constexpr bool HaveThreads = true;
#endif

// Blocks every signal in the calling thread while it lives; threads started meanwhile
// inherit the mask.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

// The workers take no signals: one sent to the process goes to a thread of the program's
// own, which decides when it may act (the batch tool holds Ctrl+C back while it puts a
// finished file in place).
ThreadPool::ThreadPool(int threads) : threads_(std::max(threads, 1)) {
  if (!HaveThreads) return;
  const AllSignalsBlocked blocked;
  try {
    workers_.reserve(static_cast<std::size_t>(threads_ - 1));
    for (int i = 1; i < threads_; ++i) workers_.emplace_back([this, i] { Work(i); });
  } catch (const std::system_error& e) {
    Stop();  // a joinable thread left behind would end the process
    throw std::system_error(e.code(), "cannot start a thread");
  } catch (...) {
    Stop();
    throw;
  }
}

ThreadPool::~ThreadPool() { Stop(); }

void ThreadPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

// The workers wake with a new batch: worker i runs the tasks from i - first, each
// stride-th; `pending` of them take part.
void ThreadPool::Hand(Task task, int tasks, int first, int stride, int pending) {
  {
    std::lock_guard lock(mutex_);
    task_ = task;
    tasks_ = tasks;
    first_ = first;
    stride_ = stride;
    pending_ = pending;
    ++generation_;
  }
  start_.notify_all();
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
  Hand(task, tasks, 0, Threads(), std::min(tasks, Threads()) - 1);
  std::exception_ptr error;
  try {
    for (int i = 0; i < tasks; i += Threads()) task(i);
  } catch (...) {
    error = std::current_exception();
  }
  // The workers use the task, which lives on the caller's stack: wait for them first.
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
  if (!error) error = error_;
  error_ = nullptr;
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void ThreadPool::PostTask(int tasks, Task task) {
  if (workers_.empty()) {
    for (int i = 0; i < tasks; ++i) task(i);
    return;
  }
  Hand(task, tasks, 1, Workers(), std::min(tasks, Workers()));
}

void ThreadPool::Wait() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
  const std::exception_ptr error = error_;
  error_ = nullptr;
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void ThreadPool::Work(int index) {
  unsigned seen = 0;
  while (true) {
    Task task{};
    int tasks = 0;
    int first = 0;
    int stride = 1;
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      task = task_;
      tasks = tasks_;
      first = index - first_;
      stride = stride_;
    }
    if (first >= tasks) continue;  // not needed this time; the caller waits only for the others
    std::exception_ptr error;
    try {
      for (int i = first; i < tasks; i += stride) task(i);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      if (error && !error_) error_ = error;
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
