#pragma once
// A lab in progress, for a window: its jobs (analysis/lab.hpp) run on worker threads
// while the window's event loop goes on, or, where there are no threads, in slices that
// the window's timer gives it. Each worker takes the next job in turn and grows it in an
// experiment of its own on one thread; a job's record does not depend on where or when
// it ran, so the records, kept in job order, equal the batch tool's for the same lab.
//
// Stop ends every job at its next growth step; the jobs completed stay. The first
// repeat of each line also keeps its run (series, fit and field picture) for the plots.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "analysis/lab.hpp"
#include "analysis/lab_plots.hpp"
#include "sim/thread_pool.hpp"
#include "toolkit/picture.hpp"

namespace polycryst::analysis {

// A line's first repeat, as the plots and the picture show it.
struct LabFirstRun {
  LabLineSeries series;
  toolkit::Picture picture;
};

class LabRun {
 public:
  // threads: workers to use; 0, or a build without threads, means slices (RunFor).
  LabRun(LabSetup setup, int threads);
  ~LabRun();  // stops and waits for the workers
  LabRun(const LabRun&) = delete;
  LabRun& operator=(const LabRun&) = delete;

  const LabSetup& Setup() const { return setup_; }
  bool Sliced() const { return sliced_; }
  // Without workers: runs jobs on the caller until the budget is spent or none is left.
  void RunFor(std::chrono::milliseconds budget);
  void Stop();

  int Total() const { return total_; }
  int Completed() const { return completed_.load(); }
  bool Finished() const;  // every job done, or stopped and the workers idle
  bool Stopped() const { return stop_.load(); }
  // The records of the completed jobs, in job order; a failed start ends the lab.
  std::vector<RunRecord> Records() const;
  std::optional<sim::StartResult> Refused() const;
  // The first repeat of line l, once it has run.
  const LabFirstRun* FirstRun(int line) const;

 private:
  void Work();
  bool RunJob(runs::Experiment& experiment, int job);

  LabSetup setup_;
  int total_ = 0;
  bool sliced_ = false;
  std::unique_ptr<sim::ThreadPool> pool_;
  std::unique_ptr<runs::Experiment> sliceExperiment_;
  std::atomic<int> next_{0};
  std::atomic<int> completed_{0};
  std::atomic<int> busy_{0};
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;  // guards what follows
  std::vector<std::optional<RunRecord>> records_;
  std::vector<std::unique_ptr<LabFirstRun>> firstRuns_;
  std::optional<sim::StartResult> refused_;
  std::function<void(int)> task_;
};

}  // namespace polycryst::analysis
