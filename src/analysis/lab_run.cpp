#include "analysis/lab_run.hpp"

#include <algorithm>

namespace polycryst::analysis {

namespace {

LabFirstRun KeepFirstRun(const runs::Experiment& experiment, const sim::RunConditions& conditions) {
  return {LabLineSeriesOf(experiment.Store(), 1, conditions), experiment.Picture()};
}

}  // namespace

LabRun::LabRun(LabSetup setup, int threads)
    : setup_(std::move(setup)),
      total_(LabJobCount(setup_)),
      records_(static_cast<std::size_t>(total_)),
      firstRuns_(setup_.lines.size()) {
  if (threads > 0) {
    // A worker for every thread asked for; the window's own thread only looks on.
    pool_ = std::make_unique<sim::ThreadPool>(threads + 1);
  }
  sliced_ = pool_ == nullptr || pool_->Workers() == 0;
  if (sliced_) {
    sliceExperiment_ = std::make_unique<runs::Experiment>(1);
    return;
  }
  task_ = [this](int) { Work(); };
  pool_->Post(pool_->Workers(), task_);
}

LabRun::~LabRun() {
  Stop();
  if (pool_ != nullptr && !sliced_) pool_->Wait();
}

void LabRun::Work() {
  ++busy_;
  runs::Experiment experiment(1);
  for (int job = next_++; job < total_ && !stop_; job = next_++) {
    if (!RunJob(experiment, job)) break;
  }
  --busy_;
}

bool LabRun::RunJob(runs::Experiment& experiment, int job) {
  const LabJobResult result = RunLabJob(experiment, setup_, job, &stop_);
  if (result.cancelled) return false;
  const std::lock_guard lock(mutex_);
  if (result.start != sim::StartResult::Accepted) {
    refused_ = result.start;
    stop_ = true;
    return false;
  }
  records_[static_cast<std::size_t>(job)] = result.record;
  if (result.record.repeat == 1) {
    firstRuns_[static_cast<std::size_t>(result.record.run - 1)] = std::make_unique<LabFirstRun>(KeepFirstRun(experiment, result.record.conditions));
  }
  ++completed_;
  return true;
}

void LabRun::RunFor(std::chrono::milliseconds budget) {
  if (!sliced_) return;
  const auto end = std::chrono::steady_clock::now() + budget;
  while (!stop_ && std::chrono::steady_clock::now() < end) {
    const int job = next_++;
    if (job >= total_ || !RunJob(*sliceExperiment_, job)) return;
  }
}

void LabRun::Stop() { stop_ = true; }

bool LabRun::Finished() const {
  if (completed_ == total_) return true;
  if (!stop_) return sliced_ && next_ >= total_;
  return sliced_ || busy_ == 0;
}

std::vector<RunRecord> LabRun::Records() const {
  const std::lock_guard lock(mutex_);
  std::vector<RunRecord> out;
  for (const auto& r : records_) {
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
  return firstRuns_[static_cast<std::size_t>(line)].get();
}

}  // namespace polycryst::analysis
