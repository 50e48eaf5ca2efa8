/*
 * Builds the main window from a layout table, binds named members to its controls and runs the
 * handlers that drive a simulation through experiment_. Start checks the entries and begins a run,
 * the step timer advances it and draws the live graph, and FinishRun ends it and selects the next
 * slot. ShowRunPhase then enables controls from RunPhaseTable. Slots are numbered 1 to SlotCount
 * and hold runs that can be shown, cleared one at a time or all cleared. The analysis page's paint
 * handlers draw the plots from the store with spans that the zoom buttons double or halve. FForm1
 * rescales sizes to the page once and repeats startup.
 */
#include "ui/form1.hpp"

#include <cmath>
#include <stdexcept>

#include "analysis/plots.hpp"
#include "analysis/summary.hpp"
#include "runs/status.hpp"
#include "sim/colours.hpp"
#include "sim/thread_pool.hpp"
#include "toolkit/convert.hpp"
#include "toolkit/extended.hpp"
#include "toolkit/format.hpp"
#include "ui/help_text.hpp"
#include "ui/layout.hpp"

namespace polycryst::ui {

using toolkit::Kind;
using toolkit::FormatPicture;

namespace {

// The message for a non-integer entry, shared by Start and Clear one.
constexpr std::string_view ImproperIntegerText = "Input a proper integer number!";

// Puts '\n' between lines but not after the last one; an empty span gives an empty string.
std::string JoinLines(std::span<const std::string_view> lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

TForm1::TForm1(toolkit::Host& host, analysis::LabRunFactory makeLabRun)
    : host_(host), experiment_(0, 0) {
  // The controls must exist before FormCreate, which looks them up and shows its first state in
  // them.
  BuildControls(std::move(makeLabRun));
  FormCreate();
}

toolkit::Control& TForm1::Control(std::string_view name) const {
  toolkit::Control* c = form_.Find(name);
  // A name missing from the layout throws, so a mismatch between the tables and the handlers shows
  // up during construction.
  if (c == nullptr) throw std::logic_error("no control named " + std::string(name));
  return *c;
}

void TForm1::BuildControls(analysis::LabRunFactory makeLabRun) {
  toolkit::Control& window = form_.Window();
  window.text = "Main";
  window.left = 249;
  window.top = 139;
  window.width = 1253;
  window.height = 668;
  window.background = toolkit::WindowColour;
  form_.onKeyDown = [this](int key) { FormKeyDown(key); };

  // AddControl looks up each parent by name, so a parent has to come before its children in
  // WindowLayout.
  for (const LayoutRecord& r : WindowLayout()) AddControl(r);
  Control("Timer1").onTimer = [this] { Timer1Timer(); };
  // The lambda reads lab_ only when the timer ticks; lab_ itself is created further down.
  Control("LabTimer").onTimer = [this] { lab_->Tick(); };
  for (const auto& [name, accessible] : AccessibleNames()) Control(name).accessibleName = accessible;
  for (const std::string_view name : TabOrder()) {
    toolkit::Control& c = Control(name);
    c.tabOrder = 0;
    // A control's tab order is the count of its other siblings whose tab order is non-negative at
    // that moment. If unlisted siblings are negative, the controls listed under one parent get 0,
    // 1, 2 in list order.
    for (const toolkit::Control* sibling : c.parent->children) c.tabOrder += sibling != &c && sibling->tabOrder >= 0;
  }
  for (int k = 1; k <= store::SlotCount; ++k) {
    // Slot k's radio is RadioButton(k + 2) and its check box CheckBox(k); slot 1 is RadioButton3
    // and CheckBox1.
    Control("RadioButton" + std::to_string(k + 2)).accessibleName = "Slot " + std::to_string(k);
    Control("CheckBox" + std::to_string(k)).accessibleName = "Show slot " + std::to_string(k);
  }
  BindControls();
  // With no factory given, runs come from a default factory sized to the machine's thread count.
  if (!makeLabRun) makeLabRun = analysis::ThreadedLabRuns(sim::MachineThreads());
  // The lab page is built after BindControls, on the same form and host.
  lab_ = std::make_unique<LabPage>(host_, form_, std::move(makeLabRun));
  lab_->Create();
}

// One control of the window's layout, under its parent.
void TForm1::AddControl(const LayoutRecord& r) {
  // An empty parent name puts the control directly on the window.
  toolkit::Control* parent = r.parent.empty() ? &form_.Window() : &Control(r.parent);
  toolkit::Control c;
  c.kind = r.kind;
  c.name = r.name;
  c.left = r.left;
  c.top = r.top;
  c.width = r.width;
  c.height = r.height;
  c.text = r.caption;
  // Inherit copies the parent's font as it is now, so the parent's font has to be settled before
  // its children are added.
  c.font = r.font == FontId::Inherit ? parent->font : MakeFont(r.font);
  c.checked = (r.flags & flag::Checked) != 0;
  c.enabled = (r.flags & flag::Disabled) == 0;
  c.wordWrap = (r.flags & flag::WordWrap) != 0;
  c.isDefault = (r.flags & flag::Default) != 0;
  if ((r.flags & flag::OnTheField) != 0) c.background = toolkit::Black;
  // The handler calls the record's function on this form when the control is clicked.
  if (r.click != nullptr) c.onClick = [this, click = r.click] { click(*this); };
  if (r.paint != nullptr) c.onPaint = [this, paint = r.paint](toolkit::Canvas& canvas) { paint(*this, canvas); };
  // An image starts as a white picture of its own size.
  if (r.kind == Kind::Image) c.picture.Reset(r.width, r.height, toolkit::White);
  if (r.kind == Kind::StringGrid) {
    // A grid has the summary's columns and one row per slot entry, 20 pixels high, with the
    // summary's column widths.
    c.columns = analysis::SummaryColumns;
    c.rows = store::SlotEntries;
    c.rowHeight = 20;
    c.columnWidths.assign(std::begin(SummaryColumnWidths), std::end(SummaryColumnWidths));
  }
  if (r.name == "Memo1") c.text = JoinLines(HelpTextLeft());
  if (r.name == "Memo2") c.text = JoinLines(HelpTextRight());
  form_.Add(std::move(c), parent);
}

// The members by which the handlers reach their controls.
void TForm1::BindControls() {
  PageControl1 = &Control("PageControl1");
  TabSheet1 = &Control("TabSheet1");
  TabSheet2 = &Control("TabSheet2");
  Timer1 = &Control("Timer1");
  Image1 = &Control("Image1");
  Image2 = &Control("Image2");
  Label8 = &Control("Label8");
  Label9 = &Control("Label9");
  Label12 = &Control("Label12");
  Label13 = &Control("Label13");
  Label35 = &Control("Label35");
  Label39 = &Control("Label39");
  Label43 = &Control("Label43");
  Label46 = &Control("Label46");
  Label49 = &Control("Label49");
  Label58 = &Control("Label58");
  Label59 = &Control("Label59");
  // The four labels over the field; a run hides them and a reset colours them with the plate's
  // background.
  titleLabels_ = {&Control("Label51"), &Control("Label61"), &Control("Label62"), &Control("Label63")};
  Edit1 = &Control("Edit1");
  Edit2 = &Control("Edit2");
  Edit3 = &Control("Edit3");
  Button1 = &Control("Button1");
  Button3 = &Control("Button3");
  Button4 = &Control("Button4");
  Button5 = &Control("Button5");
  Button7 = &Control("Button7");
  BitBtn1 = &Control("BitBtn1");
  BitBtn2 = &Control("BitBtn2");
  RadioButton1 = &Control("RadioButton1");
  RadioButton2 = &Control("RadioButton2");
  RadioButton11 = &Control("RadioButton11");
  RadioButton12 = &Control("RadioButton12");
  RadioButton13 = &Control("RadioButton13");
  RadioButton14 = &Control("RadioButton14");
  RadioButton15 = &Control("RadioButton15");
  StringGrid1 = &Control("StringGrid1");
  PaintBox2 = &Control("PaintBox2");
  PaintBox3 = &Control("PaintBox3");
  PaintBox4 = &Control("PaintBox4");
  for (int k = 1; k <= store::SlotCount; ++k) {
    // Indexed by slot number, 1 to SlotCount, as all slot methods use them.
    slotRadios_[k] = &Control("RadioButton" + std::to_string(k + 2));
    slotChecks_[k] = &Control("CheckBox" + std::to_string(k));
  }
}

// ---------------------------------------------------------------- window events

void TForm1::FormCreate() {
  experiment_.StartUp();
  ShowFieldSize();
  // The field picture is placed at (30, 25), 500 x 500, before the first image is shown.
  form_.SetBounds(FieldImage(), 30, 25, 500, 500);
  ShowFieldImage();
  ClearProgressGraph();
  ResetFieldImage();
  // The step timer fires at the shortest interval, 1.
  form_.SetInterval(StepTimer(), 1);
  ShowRunPhase(RunPhase::Ready);
  form_.SetText(SlotNumberLabel(), SlotText(Store().CurrentSlot));
  form_.SetBackground(AvramiPlotTitle(), toolkit::Rgb{240, 240, 240});
  ShowStatus();
}

void TForm1::FForm1() {
  // Runs only once. Every size it computes depends on the page size the host grants.
  if (activated_) return;
  activated_ = true;
  const toolkit::Size outer = host_.ForegroundWindowSize();
  // Asks for the foreground window less 23 x 72, then reads back what the host actually grants,
  // which may differ.
  host_.RequestPageSize(ExperimentPage(), {outer.width - 23, outer.height - 72});
  const toolkit::Size page = host_.PageSize(ExperimentPage());
  experiment_.SetPictureSide(sim::FieldImageSide);

  // In extended precision, in this order: page x (1/design page) x design value.
  const auto wide = [&](int design) { return toolkit::ScaledExtent(page.width, 1230, design); };
  // With a page 2460 wide, wide(300) is about 2460 / 1230 x 300 = 600.
  const auto high = [&](int design) { return toolkit::ScaledExtent(page.height, 594, design); };
  ProgressWidth = wide(300);
  ProgressHeight = high(180);
  AvramiPlotWidth = wide(250);
  AvramiPlotHeight = high(450);
  RatePlotWidth = wide(350);
  RatePlotHeight = high(200);
  toolkit::Control& table = SummaryTable();
  form_.SetRowHeight(table, high(20));
  form_.SetBounds(table, table.left, table.top, table.width, high(200));

  // Startup runs again so that the graph, picture and labels are drawn at the new sizes.
  FormCreate();
}

void TForm1::FormDestroy() { experiment_.ReleasePicture(); }

void TForm1::FormKeyDown(int key) {
  // Only Enter acts, and which button it presses depends on the page shown.
  if (key != toolkit::KeyEnter) return;
  // Start on the Experiment page, Change (the fit limit) on the Analysis page.
  if (PageControl1->pageIndex == 0) Button1Click();
  if (PageControl1->pageIndex == 1) Button2Click();
}

void TForm1::BitBtn1Click() { host_.CloseWindow(); }

// ---------------------------------------------------------------- run control

void TForm1::Button1Click() {
  // Text that is not a whole number counts as -1, which no check accepts. The height
  // entry means something only for cylindrites.
  sim::RunConditions conditions;
  // Text that is not an integer becomes -1.
  conditions.nuclei = toolkit::StrToIntDef(NucleiEntry().text, -1);
  conditions.mode = CylindriteRadio().checked ? store::SlotMode::Cylindrite : store::SlotMode::Spherulite;
  conditions.height = conditions.mode == store::SlotMode::Cylindrite ? toolkit::StrToIntDef(HeightEntry().text, -1) : 0;
  conditions.fieldScale = Field().FieldScale;
  conditions.plate = PlateSetting();
  // Every rejected start returns before any label, picture or control state changes.
  switch (experiment_.Start(conditions)) {
    case sim::StartResult::Accepted: break;
    case sim::StartResult::BadNuclei: host_.MessageBox(ImproperIntegerText, "Number of nuclei"); return;
    case sim::StartResult::BadHeight: host_.MessageBox(ImproperIntegerText, "Cylindrite height"); return;
    case sim::StartResult::SlotHoldsRun:  // Enter reaches Start while a run is on
    case sim::StartResult::BadFieldScale:
    case sim::StartResult::BadRate: return;  // the window starts no sporadic run
  }

  const int k = Store().CurrentSlot;
  form_.SetText(SlotNumberLabel(), SlotText(k));
  // Shows the cell count stored for the slot that has just started.
  form_.SetText(FieldCellsLabel(), FormatPicture("/##.#", Store().SlotCells[k]));
  ShowFieldReset(sim::BackgroundColour(conditions.plate));
  // The field titles are hidden for the run.
  for (toolkit::Control* label : titleLabels_) form_.SetVisible(*label, false);
  ShowRunPhase(RunPhase::Running);
}

void TForm1::Timer1Timer() {
  // The picture, status and graph are redrawn only for a step that Step reports. The end is
  // checked on every tick, even when no step is reported.
  if (experiment_.Step()) {
    ShowFieldImage();
    ShowStatus();
    // Reads StepIndex - 1 as well, so a segment needs a step index of at least 1.
    DrawProgressSegment(Store().CurrentSlot, Store().StepIndex);
  }
  if (experiment_.AtEnd()) FinishRun();
}

void TForm1::Button3Click() {
  // The step timer's enabled state marks a run in progress: Halt when it is on, Resume when it is
  // off.
  if (StepTimer().enabled) {
    ShowSlot(Store().CurrentSlot);
    experiment_.Halt();
    ShowStatus();
    ShowRunPhase(RunPhase::Halted);
  } else {
    experiment_.Resume();
    ShowStatus();
    ShowRunPhase(RunPhase::Running);
  }
}

void TForm1::Button7Click() { FinishRun(); }

void TForm1::FinishRun() {
  ShowSlot(Store().CurrentSlot);
  // Finish returns the next slot to select, or 0 for none, and SelectSlotButton also ignores
  // anything that is not a slot number.
  const int next = experiment_.Finish();
  ShowStatus();
  ShowRunPhase(RunPhase::Finished);
  if (next != 0) SelectSlotButton(next);
}

void TForm1::ShowRunPhase(RunPhase phase) {
  // ForEmptySlot is decided slot by slot from SlotSteps; every other control is asked with slot 0.
  const auto enabled = [this](Enabled use, int slot) {
    switch (use) {
      case Enabled::No: return false;
      case Enabled::Yes: return true;
      case Enabled::ForCylindrites: return CylindriteRadio().checked;
      case Enabled::ForEmptySlot: return Store().SlotSteps[slot] == 0;
    }
    return false;
  };
  // Each RunPhaseTable row gives one control's use in every phase. The slot-radio row covers all
  // SlotCount radios.
  for (const RunControlUse& row : RunPhaseTable) {
    const Enabled use = row.in[static_cast<std::size_t>(phase)];
    if (row.control != RunControl::SlotRadios) {
      form_.SetEnabled(RunControlOf(row.control), enabled(use, 0));
      continue;
    }
    for (int k = 1; k <= store::SlotCount; ++k) form_.SetEnabled(*slotRadios_[k], enabled(use, k));
  }
}

toolkit::Control& TForm1::RunControlOf(RunControl control) const {
  switch (control) {
    case RunControl::Start: return *Button1;
    case RunControl::NucleiEntry: return NucleiEntry();
    case RunControl::Quit: return *Button7;
    case RunControl::Exit: return *BitBtn1;
    case RunControl::ClearAll: return *BitBtn2;
    case RunControl::HaltResume: return *Button3;
    case RunControl::ClearGraph: return *Button4;
    case RunControl::ClearOne: return *Button5;
    case RunControl::PlateOff: return *RadioButton1;
    case RunControl::PlateOn: return PlateOnRadio();
    case RunControl::Spherulites: return SpheruliteRadio();
    case RunControl::Cylindrites: return CylindriteRadio();
    case RunControl::HeightEntry: return HeightEntry();
    case RunControl::Field500: return *RadioButton13;
    case RunControl::Field1000: return *RadioButton14;
    case RunControl::Field2000: return *RadioButton15;
    case RunControl::Timer: return StepTimer();
    case RunControl::SlotRadios: break;  // eight controls, slotRadios_
  }
  // Reached only for SlotRadios, which ShowRunPhase handles itself and never passes here.
  throw std::logic_error("the slot radios are not one control");
}

// ---------------------------------------------------------------- picture, status, live graph

sim::Plate TForm1::PlateSetting() const { return PlateOnRadio().checked ? sim::Plate::On : sim::Plate::Off; }

std::string TForm1::SlotText(int k) const { return FormatPicture("Slot number = ##.#", k); }

void TForm1::ResetFieldImage() { ShowFieldReset(experiment_.ResetPicture(PlateSetting())); }

void TForm1::ShowFieldReset(toolkit::Rgb background) {
  for (toolkit::Control* label : titleLabels_) form_.SetBackground(*label, background);
  ShowFieldImage();
  // Shows the graph's time and rate spans beside the reset graph.
  form_.SetText(ProgressTimeSpanLabel(), FormatPicture("####.#", ProgressTimeSpan));
  form_.SetText(ProgressRateSpanLabel(), FormatPicture("0.000", ProgressRateSpan));
}

void TForm1::ShowFieldImage() { form_.ShowPicture(FieldImage(), experiment_.Picture()); }

void TForm1::ShowStatus() { ShowStatus(Store().CurrentSlot); }

void TForm1::ShowStatus(int slot) {
  const store::StatusWord word = Store().StatusText;
  form_.SetFontColour(StatusWordLabel(), runs::StatusWordColour(word));
  form_.SetText(StatusWordLabel(), runs::StatusWordCaption(word));
  form_.SetText(StatusFiguresLabel(), runs::StatusFigures(Store(), slot));
}

void TForm1::DrawProgressSegment(int k, int t) {
  const store::SlotStore& s = Store();
  const double w = ProgressWidth;
  const double h = ProgressHeight;
  const double time = s.SlotTime[k][t];
  // x scales time to the graph width: w 300, span 100, time 10 gives x0 = 3 x 9 = 27 and x1 = 30.
  const int x0 = static_cast<int>(w / ProgressTimeSpan * (time - 1.0));
  const int x1 = static_cast<int>(w / ProgressTimeSpan * time);
  form_.DrawOnImage(ProgressGraph(), [&](toolkit::Canvas& c) {
    c.penStyle = toolkit::PenStyle::Solid;
    c.penColour = toolkit::Black;
    // The black line plots 1 - X, so X = 0 lies at the bottom (y = h) and X = 1 at the top.
    c.MoveTo(x0, static_cast<int>(h * (1.0 - s.SlotX[k][t - 1])));
    c.LineTo(x1, static_cast<int>(h * (1.0 - s.SlotX[k][t])));
    c.penColour = toolkit::Rgb{255, 0, 0};
    // The red line plots rate x 0.01 as a share of ProgressRateSpan, measured up from the bottom.
    c.MoveTo(x0, static_cast<int>(h - h * s.SlotRate[k][t - 1] * 0.01 / ProgressRateSpan));
    c.LineTo(x1, static_cast<int>(h - h * s.SlotRate[k][t] * 0.01 / ProgressRateSpan));
  });
}

void TForm1::ClearProgressGraph() {
  form_.DrawOnImage(ProgressGraph(), [&](toolkit::Canvas& c) {
    c.penColour = toolkit::Black;
    c.penStyle = toolkit::PenStyle::Solid;
    c.brushColour = toolkit::White;
    // The graph is cleared by painting a white rectangle with a black border over the whole of it.
    c.Rectangle(0, 0, ProgressWidth, ProgressHeight);
  });
}

void TForm1::Button4Click() {
  // The status line shows the last finished run with that run's own cell count: a
  // stored run's record is never rewritten for the field size chosen since.
  ShowStatus(Store().LastSlot);
  form_.SetText(SlotNumberLabel(), SlotText(Store().LastSlot));
  ClearProgressGraph();
}

// ---------------------------------------------------------------- conditions

void TForm1::RadioButton1Click() { ResetFieldImage(); }
void TForm1::RadioButton2Click() { ResetFieldImage(); }
// Both type radios set the height entry's enabled state from their check state.
void TForm1::RadioButton11Click() { form_.SetEnabled(HeightEntry(), !SpheruliteRadio().checked); }
void TForm1::RadioButton12Click() { form_.SetEnabled(HeightEntry(), CylindriteRadio().checked); }
// Scales 1, 2 and 4 belong to the 500, 1000 and 2000 radios.
void TForm1::RadioButton13Click() { FieldSizeChoice(1); }
void TForm1::RadioButton14Click() { FieldSizeChoice(2); }
void TForm1::RadioButton15Click() { FieldSizeChoice(4); }

void TForm1::FieldSizeChoice(int scale) {
  experiment_.ChooseFieldScale(scale);
  ShowFieldSize();
}

void TForm1::ShowFieldSize() {
  const int size = Field().FieldSize;
  // The label shows size x size cells; a size of 500 shows 250000 through "/##.#".
  form_.SetText(FieldCellsLabel(), FormatPicture("/##.#", size * size));
  form_.SetText(FieldSizeLabel(), "Field Size: " + std::to_string(size) + "x" + std::to_string(size));
}

// ---------------------------------------------------------------- slots

void TForm1::SlotRadioClick(int k) {
  experiment_.SelectSlot(k);
  form_.SetText(SlotNumberLabel(), SlotText(k));
}

void TForm1::EnableSlotButton(int k) {
  // Numbers outside 1 to SlotCount are ignored here and in the slot methods below.
  if (store::IsSlotNumber(k)) form_.SetEnabled(*slotRadios_[k], true);
}
void TForm1::SelectSlotButton(int k) {
  if (store::IsSlotNumber(k)) form_.SetChecked(*slotRadios_[k], true);
}
void TForm1::ShowSlot(int k) {
  if (!store::IsSlotNumber(k)) return;
  form_.SetChecked(*slotChecks_[k], true);
  experiment_.SetShown(k, true);
}
void TForm1::HideSlot(int k) {
  if (!store::IsSlotNumber(k)) return;
  form_.SetChecked(*slotChecks_[k], false);
  experiment_.SetShown(k, false);
}
void TForm1::EnableSlotCheck(int k) {
  if (store::IsSlotNumber(k)) form_.SetEnabled(*slotChecks_[k], true);
}
void TForm1::DisableSlotCheck(int k) {
  if (store::IsSlotNumber(k)) form_.SetEnabled(*slotChecks_[k], false);
}

void TForm1::SlotCheckClick(int k) {
  // Toggles the slot: a SlotShown of 0 becomes shown, anything else hidden. Both plots are then
  // repainted.
  experiment_.SetShown(k, Store().SlotShown[k] == 0);
  form_.Invalidate(AvramiPlotArea());
  form_.Invalidate(RatePlotArea());
}

// The clear actions judge from the radios alone whether anything is stored.
bool TForm1::AllSlotRadiosEnabled() const {
  for (int k = 1; k <= store::SlotCount; ++k) {
    if (!slotRadios_[k]->enabled) return false;
  }
  return true;
}

void TForm1::Button5Click() {
  if (AllSlotRadiosEnabled()) {
    host_.MessageBox("No slot to clear!", "Clear one");
    return;
  }
  const std::string answer = host_.InputBox("Clear data", "Which number?", "");
  // A whole number too large for an integer names no slot, as "9" does.
  const int k = toolkit::StrToIntDef(answer, toolkit::IsWholeNumber(answer) ? 0 : -1);
  // Text that is not an integer falls to -1 and gets the message. A whole number too large falls
  // to 0 and is then ignored below.
  if (k == -1) {
    host_.MessageBox(ImproperIntegerText, "Clear one");
    return;
  }
  // Numbers that name no slot are ignored without a message.
  if (k < 1 || k > store::SlotCount) return;
  // A slot whose radio is disabled has its radio enabled and selected before it is cleared.
  if (!slotRadios_[k]->enabled) {
    EnableSlotButton(k);
    SelectSlotButton(k);
  }
  experiment_.ClearOne(k);
  HideSlot(k);
  form_.Invalidate(AnalysisPage());
  ShowStatus();
}

void TForm1::BitBtn2Click() {
  if (AllSlotRadiosEnabled()) {
    host_.MessageBox("All slots are clear!", "Clear all");
    return;
  }
  experiment_.ClearAll();
  // Every slot is hidden and every radio enabled again; slot 1 is then selected.
  for (int k = 1; k <= store::SlotCount; ++k) HideSlot(k);
  for (int k = 1; k <= store::SlotCount; ++k) EnableSlotButton(k);
  form_.SetChecked(*slotRadios_[1], true);
  form_.Invalidate(AnalysisPage());
  form_.SetText(SlotNumberLabel(), SlotText(1));
  // Reuses the Clear graph handler, which also resets the status line and slot label.
  Button4Click();  // Clear graph
  ResetFieldImage();
  ShowStatus();
  form_.SetText(SlotNumberLabel(), SlotText(1));
}

// ---------------------------------------------------------------- analysis page

void TForm1::PaintBox3Paint(toolkit::Canvas& canvas) {
  // The rotated title lives on its own surface; it is redrawn with every plot.
  form_.Invalidate(AvramiAxisTitleArea());
  // The plot is drawn at the sizes FForm1 scaled.
  analysis::AvramiPlot plot{AvramiPlotWidth, AvramiPlotHeight};
  analysis::DrawAvramiPlot(canvas, plot, Store());
}

void TForm1::PaintBox2Paint(toolkit::Canvas& canvas) { analysis::DrawAvramiTitle(canvas, AvramiAxisTitleArea().height); }

void TForm1::PaintBox4Paint(toolkit::Canvas& canvas) {
  // The span labels are rewritten on every paint, so they always match the spans just drawn.
  form_.SetText(TimeSpanLabel(), FormatPicture("0", PlotTimeSpan));
  form_.SetText(RateSpanLabel(), FormatPicture("0.0000", PlotRateSpan));
  form_.SetText(XSpanLabel(), FormatPicture("0.000", PlotXSpan));
  analysis::RatePlot plot{RatePlotWidth, RatePlotHeight, PlotTimeSpan, PlotRateSpan, PlotXSpan};
  analysis::DrawRatePlot(canvas, plot, Store());
  // The summary table and slot check boxes are refreshed with each rate plot paint.
  FillSummary();
}

void TForm1::FillSummary() {
  const store::SlotStore& s = Store();
  for (int k = 1; k <= store::SlotCount; ++k) {
    // A slot's check box is enabled only while the slot holds a run.
    if (store::HoldsRun(s, k)) {
      EnableSlotCheck(k);
    } else {
      DisableSlotCheck(k);
    }
  }
  for (int c = 0; c < analysis::SummaryColumns; ++c) {
    // Row 0 holds the header and rows 1 to SlotCount the slots.
    form_.SetCell(SummaryTable(), c, 0, std::string(analysis::SummaryHeader[static_cast<std::size_t>(c)]));
  }
  for (int k = 1; k <= store::SlotCount; ++k) {
    const analysis::SummaryRow row = analysis::SummaryRowText(s, k);
    for (int c = 0; c < analysis::SummaryColumns; ++c) form_.SetCell(SummaryTable(), c, k, row[static_cast<std::size_t>(c)]);
  }
}

void TForm1::Button2Click() {
  const double old = Store().FitUpperLimit;
  // Text that is not a number becomes -99. Entering the current limit again does nothing.
  const double limit = toolkit::StrToFloatDef(FitLimitEntry().text, -99.0);
  if (limit == old) return;
  // Checked before it is stored: the message box lets the window paint, and a plot must
  // never see a limit outside the range (at 1 its band would reach infinity).
  if (limit < store::MinFitUpperLimit || limit > store::MaxFitUpperLimit) {
    host_.MessageBox("Input a proper real number!", "X uppler limit");
    form_.SetText(FitLimitEntry(), toolkit::FormatGeneral(old));
    return;
  }
  // The plots are repainted only after the new limit has been stored.
  experiment_.SetFitUpperLimit(limit);
  form_.Invalidate(AvramiPlotArea());
  form_.Invalidate(RatePlotArea());
}

void TForm1::Button8Click() {
  // Each pair doubles or halves a span within its bounds. The time span doubles only while below
  // 1600, so 100 stops at 1600, and halves only while above 25.
  if (PlotTimeSpan < 1600) PlotTimeSpan *= 2;
  form_.Invalidate(RatePlotArea());
}
void TForm1::Button9Click() {
  if (PlotTimeSpan > 25) PlotTimeSpan /= 2;
  form_.Invalidate(RatePlotArea());
}
void TForm1::Button10Click() {
  // The rate span doubles while below 0.01 and halves while above 0.0001.
  if (PlotRateSpan < 0.01) PlotRateSpan *= 2;
  form_.Invalidate(RatePlotArea());
}
void TForm1::Button11Click() {
  if (PlotRateSpan > 0.0001) PlotRateSpan /= 2;
  form_.Invalidate(RatePlotArea());
}
void TForm1::Button12Click() {
  // The X span doubles while below 1 and halves while above 0.125.
  if (PlotXSpan < 1.0) PlotXSpan *= 2;
  form_.Invalidate(RatePlotArea());
}
void TForm1::Button13Click() {
  if (PlotXSpan > 0.125) PlotXSpan /= 2;
  form_.Invalidate(RatePlotArea());
}

}  // namespace polycryst::ui
