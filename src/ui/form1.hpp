#pragma once
// The program's one window. TForm1 owns the controls and the experiment (the stored
// runs, the field, the generator and the growth step); its handlers read the controls,
// call the experiment's operations and the analysis, and show the results. It sees
// only the toolkit layer, never a display.

#include <array>
#include <memory>
#include <string>

#include "runs/experiment.hpp"
#include "store/slots.hpp"
#include "toolkit/form.hpp"
#include "ui/lab_page.hpp"
#include "ui/run_phases.hpp"

namespace polycryst::ui {

struct LayoutRecord;

class TForm1 {
 public:
  // Builds the controls from the layout table and runs the creation initialisation.
  // makeLabRun: where the Lab page's runs go; by default on the machine's threads.
  explicit TForm1(toolkit::Host& host, analysis::LabRunFactory makeLabRun = {});
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  toolkit::Form& Form() { return form_; }
  toolkit::Control& Control(std::string_view name) const;
  const store::SlotStore& Store() const { return experiment_.Store(); }
  store::SlotStore& MutableStore() { return experiment_.MutableStore(); }
  const sim::Field& Field() const { return experiment_.Field(); }
  bool Activated() const { return activated_; }
  LabPage& Lab() { return *lab_; }

  // Window events.
  void FormCreate();
  void FForm1();  // the first activation; later calls do nothing
  void FormDestroy();
  void FormKeyDown(int key);

  // Run control.
  void Button1Click();  // Start
  void Timer1Timer();
  void Button3Click();  // Halt/Resume
  void Button7Click();  // Quit
  void BitBtn1Click();  // Exit
  void Button4Click();  // Clear graph
  void FinishRun();

  // Conditions.
  void RadioButton1Click();  // plate off
  void RadioButton2Click();  // plate on
  void RadioButton11Click();  // spherulites
  void RadioButton12Click();  // cylindrites
  void RadioButton13Click();  // 500 x 500
  void RadioButton14Click();  // 1000 x 1000
  void RadioButton15Click();  // 2000 x 2000
  void SlotRadioClick(int k);  // RadioButton3Click .. RadioButton10Click

  // Slot management.
  void Button5Click();  // Clear one
  void BitBtn2Click();  // Clear all

  // Analysis page.
  void PaintBox3Paint(toolkit::Canvas& canvas);  // the Avrami plot
  void PaintBox2Paint(toolkit::Canvas& canvas);  // its rotated axis title
  void PaintBox4Paint(toolkit::Canvas& canvas);  // X and dX/dt against time
  void FillSummary();
  void Button2Click();  // Change the fit limit
  void Button8Click();  // time span up
  void Button9Click();  // time span down
  void Button10Click();  // rate span up
  void Button11Click();  // rate span down
  void Button12Click();  // X span up
  void Button13Click();  // X span down
  void SlotCheckClick(int k);  // CheckBox1Click .. CheckBox8Click

  // The row of save actions under the pages.
  void SaveSeriesClick();   // every stored run's series, CSV
  void SaveSummaryClick();  // the Analysis page's table, TSV
  void SavePictureClick();  // the field as it stands, PNG
  void SavePlotsClick();    // the Analysis page's two plots, SVG

  // The scales of the X and dX/dt plot; no reset touches them.
  double PlotTimeSpan = 200.0;
  double PlotRateSpan = 0.0016;
  double PlotXSpan = 1.0;

  // Slot controls; each does nothing for k outside 1..8.
  void EnableSlotButton(int k);
  void SelectSlotButton(int k);
  void ShowSlot(int k);
  void HideSlot(int k);
  void EnableSlotCheck(int k);
  void DisableSlotCheck(int k);

  void ShowStatus();
  void ShowStatus(int slot);  // another slot's figures
  void ResetFieldImage();

  // Drawing extents, set by the first activation.
  int ProgressWidth = 300;
  int ProgressHeight = 180;
  int AvramiPlotWidth = 250;
  int AvramiPlotHeight = 450;
  int RatePlotWidth = 350;
  int RatePlotHeight = 200;

  static constexpr double ProgressTimeSpan = 200.0;
  static constexpr double ProgressRateSpan = 0.002;

 private:
  void BuildControls(analysis::LabRunFactory makeLabRun);
  void ShowRunPhase(RunPhase phase);  // enables the run controls as the phase table says
  toolkit::Control& RunControlOf(RunControl control) const;
  void AddControl(const LayoutRecord& r);
  void BindControls();
  void FieldSizeChoice(int scale);
  void ShowFieldSize();
  bool AllSlotRadiosEnabled() const;
  void ShowFieldImage();
  void ShowFieldReset(toolkit::Rgb background);
  void DrawProgressSegment(int k, int t);
  void ClearProgressGraph();
  sim::Plate PlateSetting() const;
  std::string SlotText(int k) const;

  toolkit::Host& host_;
  toolkit::Form form_;
  runs::Experiment experiment_;  // its growth step on the machine's cores
  std::unique_ptr<LabPage> lab_;
  bool activated_ = false;

  // The controls the handlers use, looked up once. Beside each designer name, its role:
  // a comment, or an accessor named for it that the code uses.
  toolkit::Control* PageControl1 = nullptr;  // the three pages
  toolkit::Control* TabSheet1 = nullptr;
  toolkit::Control& ExperimentPage() const { return *TabSheet1; }
  toolkit::Control* TabSheet2 = nullptr;
  toolkit::Control& AnalysisPage() const { return *TabSheet2; }
  toolkit::Control* Timer1 = nullptr;
  toolkit::Control& StepTimer() const { return *Timer1; }  // steps the run while enabled

  // Experiment page: what a run shows.
  toolkit::Control* Image1 = nullptr;
  toolkit::Control& FieldImage() const { return *Image1; }
  toolkit::Control* Image2 = nullptr;
  toolkit::Control& ProgressGraph() const { return *Image2; }  // X and dX/dt as the run goes
  toolkit::Control* Label8 = nullptr;
  toolkit::Control& ProgressTimeSpanLabel() const { return *Label8; }
  toolkit::Control* Label9 = nullptr;
  toolkit::Control& ProgressRateSpanLabel() const { return *Label9; }
  toolkit::Control* Label12 = nullptr;
  toolkit::Control& FieldCellsLabel() const { return *Label12; }  // "/250000" after the nuclei entry
  toolkit::Control* Label13 = nullptr;
  toolkit::Control& SlotNumberLabel() const { return *Label13; }
  toolkit::Control* Label43 = nullptr;
  toolkit::Control& FieldSizeLabel() const { return *Label43; }
  toolkit::Control* Label58 = nullptr;
  toolkit::Control& StatusWordLabel() const { return *Label58; }  // Ready!, Started!, Halted!, ...
  toolkit::Control* Label59 = nullptr;
  toolkit::Control& StatusFiguresLabel() const { return *Label59; }  // time, count and X
  std::array<toolkit::Control*, 4> titleLabels_{};  // the program's title over the field: Label51, Label61 to 63

  // Experiment page: the run's conditions.
  toolkit::Control* Edit1 = nullptr;
  toolkit::Control& NucleiEntry() const { return *Edit1; }
  toolkit::Control* Edit2 = nullptr;
  toolkit::Control& HeightEntry() const { return *Edit2; }  // of cylindrites
  toolkit::Control* RadioButton1 = nullptr;  // plate off
  toolkit::Control* RadioButton2 = nullptr;
  toolkit::Control& PlateOnRadio() const { return *RadioButton2; }
  toolkit::Control* RadioButton11 = nullptr;
  toolkit::Control& SpheruliteRadio() const { return *RadioButton11; }
  toolkit::Control* RadioButton12 = nullptr;
  toolkit::Control& CylindriteRadio() const { return *RadioButton12; }
  toolkit::Control* RadioButton13 = nullptr;  // field 500 x 500
  toolkit::Control* RadioButton14 = nullptr;  // field 1000 x 1000
  toolkit::Control* RadioButton15 = nullptr;  // field 2000 x 2000
  std::array<toolkit::Control*, store::SlotEntries> slotRadios_{};  // RadioButton3 .. RadioButton10

  // Experiment page: the run buttons.
  toolkit::Control* Button1 = nullptr;  // Start
  toolkit::Control* Button3 = nullptr;  // Halt/Resume
  toolkit::Control* Button4 = nullptr;  // Clear graph
  toolkit::Control* Button5 = nullptr;  // Clear one
  toolkit::Control* Button7 = nullptr;  // Quit
  toolkit::Control* BitBtn1 = nullptr;  // Exit
  toolkit::Control* BitBtn2 = nullptr;  // Clear all

  // Analysis page.
  toolkit::Control* Label49 = nullptr;
  toolkit::Control& AvramiPlotTitle() const { return *Label49; }  // "AVRAMI PLOT"
  toolkit::Control* PaintBox3 = nullptr;
  toolkit::Control& AvramiPlotArea() const { return *PaintBox3; }
  toolkit::Control* PaintBox2 = nullptr;
  toolkit::Control& AvramiAxisTitleArea() const { return *PaintBox2; }  // rotated, beside the plot
  toolkit::Control* PaintBox4 = nullptr;
  toolkit::Control& RatePlotArea() const { return *PaintBox4; }  // X and dX/dt against time
  toolkit::Control* Label46 = nullptr;
  toolkit::Control& TimeSpanLabel() const { return *Label46; }  // the rate plot's scales
  toolkit::Control* Label39 = nullptr;
  toolkit::Control& RateSpanLabel() const { return *Label39; }
  toolkit::Control* Label35 = nullptr;
  toolkit::Control& XSpanLabel() const { return *Label35; }
  toolkit::Control* StringGrid1 = nullptr;
  toolkit::Control& SummaryTable() const { return *StringGrid1; }
  toolkit::Control* Edit3 = nullptr;
  toolkit::Control& FitLimitEntry() const { return *Edit3; }  // the fit's upper X limit
  std::array<toolkit::Control*, store::SlotEntries> slotChecks_{};  // CheckBox1 .. CheckBox8: show slot k
};

}  // namespace polycryst::ui
