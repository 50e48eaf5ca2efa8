#pragma once
// The Lab page: a teacher's Avrami lab in the window. The student writes the conditions,
// one per line, sets the repeats, the seed and the fit range, and starts; the runs go
// on worker threads (in slices where there are none) while the window stays usable, and
// the table gives each line's figures over its repeats beside the theory's. The lab
// has runs of its own: the eight slots of the other pages are not touched. Where the
// runs go is the front end's choice: each lab's LabRun comes from the factory it gives.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/lab.hpp"
#include "analysis/lab_plots.hpp"
#include "analysis/lab_run.hpp"
#include "toolkit/form.hpp"

namespace polycryst::ui {

class LabPage {
 public:
  // makeRun: a lab's LabRun (analysis::ThreadedLabRuns: on threads, or in slices of the
  // timer's ticks).
  LabPage(toolkit::Host& host, toolkit::Form& form, analysis::LabRunFactory makeRun);
  ~LabPage();
  LabPage(const LabPage&) = delete;
  LabPage& operator=(const LabPage&) = delete;

  // After the window's controls exist: the start-up texts and the table's header.
  void Create();

  void StartClick();
  void StopClick();
  void AddClick();
  void AddModeClick();  // the height entry only for cylindrites
  void TheoryClick();
  void Tick();  // the lab's timer: progress, slices, and the table at the end

  void SaveStatsClick();
  void SaveRunsClick();
  void SaveReportClick();
  void SavePlotsClick();
  void PlotKindClick();
  void PaintPlot(toolkit::Canvas& canvas);

  bool Running() const { return run_ != nullptr && !run_->Finished(); }
  const analysis::LabRun* Run() const { return run_.get(); }

 private:
  toolkit::Control& C(std::string_view name) const;
  std::optional<analysis::LabSetup> ReadSetup();
  void ShowRunning(bool running);
  void ShowProgress();
  void FillTable();
  void ShowResults();  // the plot, the picture and the table of the lab that ended
  void ShowPicture(int line);
  analysis::LabPlotKind PlotKind() const;
  bool HaveResults();
  std::vector<int> ColumnWidths() const;

  toolkit::Host& host_;
  toolkit::Form& form_;
  analysis::LabRunFactory makeRun_;
  std::unique_ptr<analysis::LabRun> run_;
  std::vector<analysis::RunRecord> records_;  // of the last lab, when it ended
  analysis::LabPlotData plotData_;            // its plots' input
  std::string linesText_;                     // its lines as typed
  bool partial_ = false;                      // stopped before every repeat ran
  long long startedMs_ = 0;
};

// The table's columns, left to right.
std::vector<std::string> LabTableHeader(bool theory);

}  // namespace polycryst::ui
