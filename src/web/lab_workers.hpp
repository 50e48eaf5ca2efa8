#pragma once
// The Lab page's runs in the page's web workers (page_library.js). Each worker runs
// this same program without its window: it takes the lab's setup once, then one job at
// a time, and answers with the job's outcome as text (analysis/lab_job_text.hpp), which
// is delivered here; the records stand in job order whichever worker ends first.
//
// Where the browser gives no workers, or they fail (an error, or no answer to the setup
// within a few seconds), the jobs they did not finish run in slices of the Lab timer's
// ticks, as they do without workers. Stop ends the workers at once: the jobs they held
// are dropped, the records stay.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/lab_run.hpp"
#include "runs/experiment.hpp"

namespace polycryst::web {

class WorkerLabRun final : public analysis::LabRun {
 public:
  explicit WorkerLabRun(analysis::LabSetup setup);  // starts the workers
  ~WorkerLabRun() override;
  WorkerLabRun(const WorkerLabRun&) = delete;
  WorkerLabRun& operator=(const WorkerLabRun&) = delete;

  void RunFor(std::chrono::milliseconds budget) override;  // slices only without workers
  void Stop() override;

  // What the page's script reports. A worker that is free asks for a job (-1: none is
  // left); a job's outcome comes back with the next job for its worker.
  int NextJob();
  int Delivered(int job, std::string_view text);
  void Progressed(int job, int permille);  // a job under way, as its worker tells
  void WorkersFailed();

 private:
  void EndWorkers();
  void Hold(int job);

  bool workers_ = false;
  std::vector<int> held_;  // the jobs the workers run
};

// Labs on the page's workers.
analysis::LabRunFactory WorkerLabRuns();

// A worker's side: the lab it was given and an experiment to run its jobs in.
class LabWorker {
 public:
  explicit LabWorker(analysis::LabSetup setup) : setup_(std::move(setup)) {}
  const analysis::LabSetup& Setup() const { return setup_; }
  // The job's outcome as text, valid until the next job.
  const std::string& Run(int job);

 private:
  analysis::LabSetup setup_;
  runs::Experiment experiment_{1};
  std::string text_;
};

}  // namespace polycryst::web
