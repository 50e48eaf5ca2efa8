#pragma once
// The runs of polycryst-batch.
//
// Without repeats they are exactly the runs the window gives when the same runs are
// started one after another from program start: one experiment, the generator seeded
// once (with --seed, 1 by default) and continued from run to run, each run into the
// next free slot and run to its end, each fitted as it finishes.
//
// With R repeats every (RUN, repeat) pair is a run of its own, as a window started
// afresh gives it with the generator seeded S + i - 1 for repeat i (modulo 2^32): so
// `--seed S+i-1 RUN` gives that repeat alone. The runs are shared out among the threads,
// each thread with an experiment of its own growing on one thread, and the results go
// to their places in the order of the command line, so no thread count changes them.
// The first repeat of each RUN (at most 8) fills the slots, for the series, pictures
// and plots.

#include <array>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/lab.hpp"
#include "analysis/lab_records.hpp"
#include "analysis/lab_plots.hpp"
#include "analysis/lab_report.hpp"
#include "batch/options.hpp"
#include "runs/experiment.hpp"
#include "store/slots.hpp"
#include "toolkit/picture.hpp"

namespace polycryst::batch {

using analysis::RunRecord;

class Batch {
 public:
  Batch() = default;  // the state of a freshly started window

  // Runs every run of the options; returns false with a message if one is refused.
  bool Run(const BatchOptions& options, std::string& error);

  const store::SlotStore& Store() const { return experiment_.Store(); }
  // The field picture as it stood at the end of slot k's run (empty if none ran there).
  const toolkit::Picture& SlotPicture(int k) const { return pictures_[k]; }
  // Every run performed, by RUN and repeat.
  std::span<const RunRecord> Records() const { return records_; }
  // With a report and repeats, the field picture at the end of the first repeat of each
  // of the first MaxReportPictures RUNs.
  std::span<const toolkit::Picture> LinePictures() const { return linePictures_; }
  // With repeats, the first repeat of each RUN as the lab's plots show it.
  std::span<const analysis::LabLineSeries> LineSeries() const { return lineSeries_; }

  void WriteTable(std::ostream& out) const;  // the window's summary table
  void WriteSeries(std::ostream& out) const;
  // The plots as SVG documents.
  std::string AvramiSvg() const;
  std::string RateSvg() const;

 private:
  bool RunRepeats(const BatchOptions& options, std::string& error);

  runs::Experiment experiment_{1};  // given its threads by Run: none idle while repeats run
  std::array<toolkit::Picture, store::SlotEntries> pictures_;
  std::vector<toolkit::Picture> linePictures_;
  std::vector<analysis::LabLineSeries> lineSeries_;
  std::vector<RunRecord> records_;
};

// The pictures a report shows: enough for a lab, few enough to keep its file small.
using analysis::MaxReportPictures;

// The lab that the RUNs and repeats of the options are.
analysis::LabSetup LabOf(const BatchOptions& options);

// Runs every job of the lab on up to `threads` threads (0: the machine's cores), each
// thread with an experiment of its own; the records stand in job order. keep, if given,
// is called on the job's thread with its record and the experiment that ran it (slot 1
// holds the run). False with the reason when a line's conditions are refused.
using KeepJob = std::function<void(const runs::Experiment& experiment, const RunRecord& record)>;
bool RunLabJobs(const analysis::LabSetup& lab, int threads, bool plainStep, std::vector<RunRecord>& records,
                std::string& error, const KeepJob& keep = {});

// Parses, runs and writes; returns the exit status (0; 1 when something cannot be
// written or the machine runs out of memory, and nothing was wrong with the arguments;
// 2 on a bad argument, and then nothing is written). A failure is one line on err, and
// nothing is written after it; an output that cannot be written is found before the
// batch runs where its name shows it (output_file.hpp). readLab reads the --lab files.
int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                   const LabReader& readLab = ReadLabFile);

}  // namespace polycryst::batch
