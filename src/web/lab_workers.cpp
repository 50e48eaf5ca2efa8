#include "lab_workers.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "analysis/lab_job_text.hpp"

extern "C" {
// page_library.js: the number of workers started (0: none, the lab runs in slices), and
// their end; after it the script reports nothing more of this lab.
int pc_js_lab_start(polycryst::web::WorkerLabRun* run, const char* setupText, int jobs);
void pc_js_lab_end(polycryst::web::WorkerLabRun* run);
// In a worker: how far its job has come, 0 .. 1000.
void pc_js_lab_worker_progress(int job, int permille);
}

namespace polycryst::web {

namespace {

constexpr double ProgressIntervalMs = 100.0;

// A worker runs its jobs to the end: an outcome is a refused start or the job's record.
bool IsOutcomeOf(const analysis::LabJobOutcome& outcome, const analysis::LabSetup& setup, int job) {
  const analysis::LabJobResult& r = outcome.result;
  if (r.cancelled) return false;
  if (r.start != sim::StartResult::Accepted) return true;
  return r.record.run == job / setup.repeats + 1 && r.record.repeat == job % setup.repeats + 1;
}

}  // namespace

WorkerLabRun::WorkerLabRun(analysis::LabSetup setup) : LabRun(std::move(setup), 0) {
  workers_ = pc_js_lab_start(this, analysis::LabSetupText(Setup()).c_str(), Total()) > 0;
}

WorkerLabRun::~WorkerLabRun() { EndWorkers(); }

void WorkerLabRun::RunFor(std::chrono::milliseconds budget) {
  if (!workers_) LabRun::RunFor(budget);
}

void WorkerLabRun::Stop() {
  LabRun::Stop();
  EndWorkers();
}

void WorkerLabRun::EndWorkers() {
  if (!workers_) return;
  workers_ = false;
  pc_js_lab_end(this);
  for (const int job : held_) Release(job);
  held_.clear();
}

void WorkerLabRun::Hold(int job) {
  if (job >= 0) held_.push_back(job);
}

int WorkerLabRun::NextJob() {
  if (!workers_) return -1;
  const int job = TakeJob();
  Hold(job);
  return job;
}

int WorkerLabRun::Delivered(int job, std::string_view text) {
  const auto held = std::find(held_.begin(), held_.end(), job);
  if (!workers_ || held == held_.end()) return -1;
  std::optional<analysis::LabJobOutcome> outcome = analysis::ReadLabJobOutcomeText(text);
  if (!outcome || !IsOutcomeOf(*outcome, Setup(), job)) {
    WorkersFailed();  // a worker gone wrong: its answer is no result
    return -1;
  }
  held_.erase(held);
  Deliver(job, std::move(*outcome));
  if (Stopped()) EndWorkers();  // a line's conditions were refused
  const int next = NextJob();
  if (held_.empty()) EndWorkers();  // the lab is done: the workers' memory goes back
  return next;
}

void WorkerLabRun::Progressed(int job, int permille) {
  if (workers_ && std::find(held_.begin(), held_.end(), job) != held_.end()) ShowJobProgress(job, permille);
}

void WorkerLabRun::WorkersFailed() { EndWorkers(); }

analysis::LabRunFactory WorkerLabRuns() {
  return [](analysis::LabSetup setup) { return std::make_unique<WorkerLabRun>(std::move(setup)); };
}

// The page hears how far the job has come every tenth of a second or so: often enough
// for its progress bar, seldom enough to cost nothing.
const std::string& LabWorker::Run(int job) {
  double told = emscripten_get_now();
  const auto progress = [job, &told](int permille) {
    const double now = emscripten_get_now();
    if (now - told < ProgressIntervalMs) return;
    told = now;
    pc_js_lab_worker_progress(job, permille);
  };
  text_ = analysis::LabJobOutcomeText(analysis::RunLabJobOutcome(experiment_, setup_, job, nullptr, progress));
  return text_;
}

}  // namespace polycryst::web

extern "C" {

using polycryst::web::LabWorker;
using polycryst::web::WorkerLabRun;

// The page's side.
EMSCRIPTEN_KEEPALIVE int pc_lab_next_job(WorkerLabRun* run) { return run->NextJob(); }
EMSCRIPTEN_KEEPALIVE int pc_lab_delivered(WorkerLabRun* run, int job, const char* text) {
  return run->Delivered(job, text);
}
EMSCRIPTEN_KEEPALIVE void pc_lab_workers_failed(WorkerLabRun* run) { run->WorkersFailed(); }
EMSCRIPTEN_KEEPALIVE void pc_lab_progress(WorkerLabRun* run, int job, int permille) { run->Progressed(job, permille); }

// A worker's side: its lab from the setup's text (none if the text is not one), and a job.
EMSCRIPTEN_KEEPALIVE LabWorker* pc_lab_worker_new(const char* setupText) {
  auto setup = polycryst::analysis::ReadLabSetupText(setupText);
  return setup ? new LabWorker(std::move(*setup)) : nullptr;  // the worker's whole life: never freed
}
EMSCRIPTEN_KEEPALIVE const char* pc_lab_worker_job(LabWorker* worker, int job) {
  if (job < 0 || job >= polycryst::analysis::LabJobCount(worker->Setup())) return "";
  return worker->Run(job).c_str();
}
}
