/*
 * Runs a lab's jobs either on a thread pool, where each worker loops TakeJob, RunLabJobOutcome and
 * Deliver in an experiment of its own, or on the caller through RunFor, which grows one job across
 * several slices. The next job, the released jobs, the running count, the records, the first runs
 * and per-job progress are all guarded by mutex_; stop_ and completed_ are atomics. Each job taken
 * ends in Deliver or Release, both of which lower running_, and Finished waits for running_ to
 * reach zero.
 */
#include "analysis/lab_run.hpp"

#include <algorithm>

namespace polycryst::analysis {

namespace {

// A job's outcome, with the run of a line's first repeat from the experiment it ran in.
LabJobOutcome OutcomeOf(const runs::Experiment& experiment, LabJobResult result) {
  LabJobOutcome outcome{std::move(result), std::nullopt};
  const LabJobResult& r = outcome.result;
  // The experiment still holds this run's store and picture, so they are copied out here, before
  // the experiment is used for another job.
  if (r.start == sim::StartResult::Accepted && !r.cancelled && r.record.repeat == 1) {
    outcome.firstRun = LabFirstRun{LabLineSeriesOf(experiment.Store(), 1, r.record.conditions), experiment.Picture()};
  }
  return outcome;
}

}  // namespace

LabJobOutcome RunLabJobOutcome(runs::Experiment& experiment, const LabSetup& setup, int job,
                               const std::atomic<bool>* cancel, const std::function<void(int)>& progress) {
  return OutcomeOf(experiment, RunLabJob(experiment, setup, job, cancel, progress));
}

LabRun::LabRun(LabSetup setup, int threads)
    : setup_(std::move(setup)),
      total_(LabJobCount(setup_)),
      records_(static_cast<std::size_t>(total_)),
      firstRuns_(setup_.lines.size()),
      jobPermille_(static_cast<std::size_t>(total_), 0) {
  if (threads > 0) {
    // A worker for every thread asked for; the window's own thread only looks on.
    pool_ = std::make_unique<sim::ThreadPool>(threads + 1);
  }
  // Slices whenever there is no pool or the pool has no workers, so a request for threads still
  // works in a build without them.
  sliced_ = pool_ == nullptr || pool_->Workers() == 0;
  if (sliced_) {
    sliceExperiment_ = std::make_unique<runs::Experiment>(1);
    return;
  }
  // One Work loop is posted per worker; each takes jobs until none is left or a delivery fails.
  task_ = [this](int) { Work(); };
  pool_->Post(pool_->Workers(), task_);
}

LabRun::~LabRun() {
  // Stop first, so that workers end at their next growth step, then Wait, so no worker touches
  // this object while it is destroyed.
  LabRun::Stop();
  if (pool_ != nullptr && !sliced_) pool_->Wait();
}

void LabRun::Work() {
  runs::Experiment experiment(1);
  for (int job = TakeJob(); job >= 0; job = TakeJob()) {
    if (!RunJob(experiment, job)) break;
  }
}

bool LabRun::RunJob(runs::Experiment& experiment, int job) {
  const auto progress = [this, job](int permille) { ShowJobProgress(job, permille); };
  // Passing &stop_ as the cancel flag lets Stop end the job in the middle of its growth.
  return Deliver(job, RunLabJobOutcome(experiment, setup_, job, &stop_, progress));
}

int LabRun::TakeJob() {
  const std::lock_guard lock(mutex_);
  // After Stop no job is handed out, not even a released one.
  if (stop_) return -1;
  int job = -1;
  // Released jobs go out first, the last one released first.
  if (!released_.empty()) {
    job = released_.back();
    released_.pop_back();
  } else if (next_ < total_) {
    job = next_++;
  } else {
    return -1;
  }
  // Counted here so that Finished waits until this job is delivered or released.
  ++running_;
  return job;
}

bool LabRun::Deliver(int job, LabJobOutcome outcome) {
  const std::lock_guard lock(mutex_);
  --running_;
  const LabJobResult& result = outcome.result;
  // A job that gives no record gives back its progress: a job cancelled at 600 lowers progress_ by
  // 600.
  if (result.cancelled || result.start != sim::StartResult::Accepted) SetJobProgress(job, 0);
  if (result.cancelled) return false;
  if (result.start != sim::StartResult::Accepted) {
    // The first refusal stops the lab; stop_ is set under the lock, so every later TakeJob returns
    // -1.
    refused_ = result.start;
    stop_ = true;
    return false;
  }
  SetJobProgress(job, 1000);
  records_[static_cast<std::size_t>(job)] = result.record;
  if (outcome.firstRun) {
    // The record's run, counted from 1, indexes firstRuns_, which has one slot per line.
    firstRuns_[static_cast<std::size_t>(result.record.run - 1)] =
        std::make_unique<LabFirstRun>(std::move(*outcome.firstRun));
  }
  ++completed_;
  return true;
}

void LabRun::Release(int job) {
  const std::lock_guard lock(mutex_);
  --running_;
  SetJobProgress(job, 0);
  // The job goes back with no progress, to be taken again by TakeJob ahead of any new one.
  released_.push_back(job);
}

void LabRun::ShowJobProgress(int job, int permille) {
  const std::lock_guard lock(mutex_);
  SetJobProgress(job, permille);
}

void LabRun::SetJobProgress(int job, int permille) {
  if (job < 0 || job >= total_) return;
  std::uint16_t& shown = jobPermille_[static_cast<std::size_t>(job)];
  const auto now = static_cast<std::uint16_t>(std::clamp(permille, 0, 1000));
  // Adjusting by the difference keeps progress_ equal to the sum of jobPermille_: 300 to 450 adds
  // 150, and 1000 to 0 takes 1000 away, as the uint16 values are promoted to int before
  // subtracting.
  progress_ += now - shown;
  shown = now;
}

long long LabRun::Progress() const {
  const std::lock_guard lock(mutex_);
  return progress_;
}

void LabRun::RunFor(std::chrono::milliseconds budget) {
  // With workers the jobs run on the pool, and RunFor does nothing.
  if (!sliced_) return;
  const auto end = std::chrono::steady_clock::now() + budget;
  while (std::chrono::steady_clock::now() < end && RunSlice(end)) {
  }
}

// Grows the slices' job until the end of the slice, taking the next job when there is
// none; false when the slice should end (its time is up, the lab stopped or no job is left).
bool LabRun::RunSlice(std::chrono::steady_clock::time_point end) {
  runs::Experiment& experiment = *sliceExperiment_;
  if (sliceJob_ < 0) {
    sliceJob_ = TakeJob();
    if (sliceJob_ < 0) return false;
    // A job is started once; sliceResult_ carries it from slice to slice until it ends.
    sliceResult_ = StartLabJob(experiment, setup_, sliceJob_);
  }
  const int job = sliceJob_;
  if (sliceResult_.start == sim::StartResult::Accepted) {
    int told = 0;
    const bool ended = StepLabJob(experiment, sliceResult_, [&] {
      const int permille = LabJobPermille(experiment);
      // Progress is reported only when it changes, so the lock is not taken at every step.
      if (permille != told) ShowJobProgress(job, told = permille);
      // Returning false halts the growth, on Stop or when the slice's time is spent.
      return !stop_.load() && std::chrono::steady_clock::now() < end;
    });
    if (!ended && !stop_.load()) return false;  // the time is up: the job goes on in the next slice
    // A job halted by Stop is delivered as cancelled, so it gives back its progress; a refused
    // start is delivered at once and stops the lab.
    sliceResult_.cancelled = !ended;
  }
  // Cleared before Deliver, so the next slice takes a fresh job whatever Deliver returns.
  sliceJob_ = -1;
  return Deliver(job, OutcomeOf(experiment, std::move(sliceResult_)));
}

void LabRun::Stop() { stop_ = true; }

bool LabRun::Finished() const {
  const std::lock_guard lock(mutex_);
  // A stopped lab is finished once its running jobs are in; otherwise every job must have been
  // taken and none may wait as released.
  return running_ == 0 && (stop_ || (next_ == total_ && released_.empty()));
}

std::vector<RunRecord> LabRun::Records() const {
  const std::lock_guard lock(mutex_);
  std::vector<RunRecord> out;
  for (const auto& r : records_) {
    // Jobs without a record are skipped, so after a stop the positions in the vector no longer
    // match job numbers.
    if (r) out.push_back(*r);
  }
  return out;
}

std::optional<sim::StartResult> LabRun::Refused() const {
  const std::lock_guard lock(mutex_);
  return refused_;
}

const LabFirstRun* LabRun::FirstRun(int line) const {
  const std::lock_guard lock(mutex_);
  if (line < 0 || line >= static_cast<int>(firstRuns_.size())) return nullptr;
  // nullptr until that line's first repeat has been delivered.
  return firstRuns_[static_cast<std::size_t>(line)].get();
}

LabRunFactory ThreadedLabRuns(int threads) {
  return [threads](LabSetup setup) { return std::make_unique<LabRun>(std::move(setup), threads); };
}

}  // namespace polycryst::analysis
