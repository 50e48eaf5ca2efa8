#pragma once
// A lab in progress, for a window: its jobs (analysis/lab.hpp) run on worker threads
// while the window's event loop goes on, or, where there are no threads, in slices that
// the window's timer gives it. Each worker takes the next job in turn and grows it in an
// experiment of its own on one thread; a job's record does not depend on where or when
// it ran, so the records, kept in job order, equal the batch tool's for the same lab.
//
// Stop ends every job at its next growth step; the jobs completed stay. The first
// repeat of each line also keeps its run (series, fit and field picture) for the plots.
// A slice grows its job a piece at a time, so that no tick of the window's timer waits
// for a whole job; the progress counts the parts of jobs as well as whole ones.
//
// A front end that runs jobs elsewhere (a page's web workers) derives from a LabRun
// made without threads: it takes jobs with TakeJob, hands back each one's outcome with
// Deliver, or with Release a job it will not finish, which a slice then runs; it
// overrides RunFor (no slices while its workers run) and Stop (which ends them and
// releases their jobs). The window holds whatever its front end's LabRunFactory makes.

#include <atomic>
#include <chrono>
#include <cstdint>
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
  friend bool operator==(const LabFirstRun&, const LabFirstRun&) = default;
};

// What a job gives: its result and, for a line's first repeat that ran, that run.
struct LabJobOutcome {
  LabJobResult result;
  std::optional<LabFirstRun> firstRun;
};

// RunLabJob, keeping the run of a first repeat from the experiment.
LabJobOutcome RunLabJobOutcome(runs::Experiment& experiment, const LabSetup& setup, int job,
                               const std::atomic<bool>* cancel = nullptr,
                               const std::function<void(int)>& progress = {});

class LabRun {
 public:
  // threads: workers to use; 0, or a build without threads, means slices (RunFor).
  LabRun(LabSetup setup, int threads);
  virtual ~LabRun();  // stops and waits for the workers
  LabRun(const LabRun&) = delete;
  LabRun& operator=(const LabRun&) = delete;

  const LabSetup& Setup() const { return setup_; }
  bool Sliced() const { return sliced_; }
  // Without workers: runs jobs on the caller until the budget is spent or none is left.
  virtual void RunFor(std::chrono::milliseconds budget);
  virtual void Stop();

  int Total() const { return total_; }
  int Completed() const { return completed_.load(); }
  // How far the lab has come in thousandths of a job: the jobs completed and the parts
  // of those running (LabJobPermille), 0 .. 1000 x Total().
  long long Progress() const;
  bool Finished() const;  // no job running, and every job done or the lab stopped
  bool Stopped() const { return stop_.load(); }
  // The records of the completed jobs, in job order; a failed start ends the lab.
  std::vector<RunRecord> Records() const;
  std::optional<sim::StartResult> Refused() const;
  // The first repeat of line l, once it has run.
  const LabFirstRun* FirstRun(int line) const;

 protected:
  // The next job to run (a released one first), or -1 when none is left or the lab
  // stopped. Each job taken is delivered or released once.
  int TakeJob();
  // A job's outcome; false when it gave no record (cancelled, or refused: the lab stops).
  bool Deliver(int job, LabJobOutcome outcome);
  void Release(int job);
  // How far a job taken has come, 0 .. 1000.
  void ShowJobProgress(int job, int permille);

 private:
  void Work();
  bool RunJob(runs::Experiment& experiment, int job);
  void SetJobProgress(int job, int permille);  // with the mutex held
  bool RunSlice(std::chrono::steady_clock::time_point end);

  LabSetup setup_;
  int total_ = 0;
  bool sliced_ = false;
  std::unique_ptr<sim::ThreadPool> pool_;
  std::unique_ptr<runs::Experiment> sliceExperiment_;
  int sliceJob_ = -1;  // the job the slices grow, a piece per slice; -1: none
  LabJobResult sliceResult_;
  std::atomic<int> completed_{0};
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;  // guards what follows
  int next_ = 0;              // the first job never taken
  std::vector<int> released_;
  int running_ = 0;  // jobs taken, not yet delivered or released
  std::vector<std::optional<RunRecord>> records_;
  std::vector<std::unique_ptr<LabFirstRun>> firstRuns_;
  std::vector<std::uint16_t> jobPermille_;  // how far each job has come
  long long progress_ = 0;                  // their sum
  std::optional<sim::StartResult> refused_;
  std::function<void(int)> task_;
};

// Makes the LabRun of a lab: how a front end chooses where the jobs run.
using LabRunFactory = std::function<std::unique_ptr<LabRun>(LabSetup)>;
// LabRuns on that many threads (0: in slices).
LabRunFactory ThreadedLabRuns(int threads);

}  // namespace polycryst::analysis
