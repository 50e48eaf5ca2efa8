#pragma once
// A fixed set of worker threads, created once, that run one batch of tasks at a time.
// Every use of threads in the program goes through it; with one thread it runs the task
// on the caller and starts nothing.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace polycryst::sim {

class ThreadPool {
 public:
  // threads - 1 workers; the caller is the last one. If a worker cannot be started,
  // those already running are stopped and the error is thrown.
  explicit ThreadPool(int threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int Threads() const { return threads_; }

  // Runs task(0) .. task(tasks - 1) and returns when all are done. Thread i runs the
  // tasks i, i + Threads(), i + 2 Threads(), ... in turn, the caller being thread 0;
  // one task runs on the caller without waking anyone. A build without threads has no
  // workers and runs the tasks in turn on the caller, so the work is cut the same way
  // everywhere. The task is called through a plain pointer: a step hands it over
  // without allocating.
  // A task that throws does not take the process down from a worker: the other tasks
  // run to their end, then the first exception caught is rethrown here.
  template <class F>
  void Run(int tasks, F&& task) {
    RunTask(tasks, MakeTask(task));
  }

  // Starts task(0) .. task(tasks - 1) on the workers alone and returns at once, so that
  // the caller (a window's event loop) goes on; Wait() returns when they are done and
  // rethrows the first exception of one. The task must live until then. At most
  // Workers() tasks run at once; a pool without workers runs them all here first.
  template <class F>
  void Post(int tasks, F& task) {
    PostTask(tasks, MakeTask(task));
  }
  void Wait();
  int Workers() const { return static_cast<int>(workers_.size()); }

 private:
  struct Task {
    void* context;
    void (*call)(void*, int);
    void operator()(int index) const { call(context, index); }
  };
  template <class F>
  static Task MakeTask(F& task) {
    using Callable = std::remove_reference_t<F>;
    return Task{const_cast<void*>(static_cast<const void*>(&task)),
                [](void* f, int index) { (*static_cast<Callable*>(f))(index); }};
  }
  void RunTask(int tasks, Task task);
  void PostTask(int tasks, Task task);
  void Hand(Task task, int tasks, int first, int stride, int pending);
  void Work(int index);
  void Stop();

  int threads_ = 1;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  Task task_{};
  unsigned generation_ = 0;
  int tasks_ = 0;
  int first_ = 0;   // worker i runs the tasks i - first_, then every stride_-th after it
  int stride_ = 1;
  int pending_ = 0;
  bool stopping_ = false;
  std::exception_ptr error_;  // the first exception of a worker's task in this run
};

// The machine's cores, at least one.
int MachineThreads();

}  // namespace polycryst::sim
