/*
 * Drives the Lab page, which runs many repeats of several lines of conditions and shows their
 * statistics. Create prepares the controls once. StartClick reads and checks the entries, then has
 * the factory build a run from the resulting LabSetup. While LabTimer is enabled, Tick advances
 * that run in short slices and updates the progress bar and status. When the run finishes, Tick
 * copies its records into records_, then fills the table, the plot data and the picture. The save
 * actions work from records_, plotData_ and linesText_, so they need a finished run.
 */
#include "ui/lab_page.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include "analysis/lab_report.hpp"
#include "analysis/theory.hpp"
#include "runs/run_text.hpp"
#include "toolkit/convert.hpp"
#include "toolkit/format.hpp"
#include "toolkit/png_encoder.hpp"
#include "version.hpp"

namespace polycryst::ui {

namespace {

using toolkit::FormatPicture;

constexpr std::string_view Figure = " ##.####";  // the window's picture of times, X, n and log K
constexpr int SliceMilliseconds = 40;            // of a tick, where the lab runs in slices

// Only differences between two readings are used, and the steady clock keeps those from jumping
// when the wall clock is set.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The mean, sd and standard error of a figure, blank where they do not exist.
void AddSpread(std::vector<std::string>& row, const analysis::Spread& s) {
  // The mean needs at least one value, while sd and se are optional and stay blank when the run
  // could not give them.
  row.push_back(s.count > 0 ? FormatPicture(Figure, s.mean) : "");
  row.push_back(s.sd ? FormatPicture(Figure, *s.sd) : "");
  row.push_back(s.se ? FormatPicture(Figure, *s.se) : "");
}

// An entry's text without the white space a paste brings around it.
std::string Trimmed(std::string_view text) {
  // Text that is empty or only white space gives an empty string. For example, "  12 \n" has first
  // = 2 and last = 3, so two characters, "12", are kept.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The local date, for the report.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  // If localtime_r fails, text stays empty and the report gets no date. Sixteen bytes hold the ten
  // characters of YYYY-MM-DD and the terminator.
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Shows the side of a square field from its cell count, rounded to the nearest whole number. For
// example, 250000 cells gives "500".
std::string FieldText(int cells) { return std::to_string(static_cast<int>(std::lround(std::sqrt(cells)))); }

}  // namespace

// Four fixed columns, then three for each of the five figures, then four theory columns, so 19 or
// 23 in all. ColumnWidths and FillTable must keep the same order and count.
std::vector<std::string> LabTableHeader(bool theory) {
  std::vector<std::string> h{"Line", "Run", "Field", "Repeats"};
  for (const char* figure : {"n", "log K", "t1/2", "t*", "X*"}) {
    h.push_back(figure);
    h.push_back("sd");
    h.push_back("se");
  }
  if (theory) {
    for (const char* t : {"n (theory)", "log K at n", "log K (theory)", "t1/2 (theory)"}) h.push_back(t);
  }
  return h;
}

LabPage::LabPage(toolkit::Host& host, toolkit::Form& form, analysis::LabRunFactory makeRun)
    : host_(host), form_(form), makeRun_(std::move(makeRun)) {}

LabPage::~LabPage() = default;

toolkit::Control& LabPage::C(std::string_view name) const { return *form_.Find(name); }

void LabPage::Create() {
  toolkit::Control& table = C("LabTable");
  table.selectsRows = true;  // the row chosen gives the field picture beside
  // Row 0 is the header, so subtracting one turns the selected row into a line index. Selecting
  // the header gives -1, which ShowPicture ignores.
  table.onSelect = [this] { ShowPicture(C("LabTable").selectedRow - 1); };
  form_.SetText(C("LabRuns"), std::string(analysis::DefaultLabLines()));
  // A single header row until a run gives the grid one row per line.
  form_.SetGridShape(C("LabTable"), 1, ColumnWidths());
  FillTable();
  form_.SetProgress(C("LabProgress"), 0, 1);
  form_.SetInterval(C("LabTimer"), 50);  // the progress moves at least this often
  // Makes the add controls' visibility, enabled state and label match the radios' initial state.
  AddModeClick();
}

std::vector<int> LabPage::ColumnWidths() const {
  std::vector<int> widths{40, 130, 48, 62};
  // The widths follow LabTableHeader: 4 fixed, then 15 for the figures, then 4 more when theory is
  // shown.
  for (int i = 0; i < 5; ++i) widths.insert(widths.end(), {76, 58, 58});
  if (C("LabTheory").checked) widths.insert(widths.end(), {84, 84, 104, 104});
  return widths;
}

// The height only for cylindrites; a sporadic line has a rate I where the others have N.
void LabPage::AddModeClick() {
  const bool sporadic = C("LabAddSporadic").checked;
  form_.SetEnabled(C("LabAddH"), C("LabAddCylindrite").checked);
  form_.SetVisible(C("LabAddN"), !sporadic);
  form_.SetVisible(C("LabAddI"), sporadic);
  form_.SetText(C("LabAddNLabel"), sporadic ? "I" : "N");
}

void LabPage::AddClick() {
  const bool cylindrite = C("LabAddCylindrite").checked;
  const bool sporadic = C("LabAddSporadic").checked;
  std::string line(cylindrite ? "cylindrite:" : sporadic ? "sporadic:" : "spherulite:");
  line.append(Trimmed(C(sporadic ? "LabAddI" : "LabAddN").text));
  if (cylindrite) line.append(":").append(Trimmed(C("LabAddH").text));
  const std::string field = Trimmed(C("LabAddField").text);
  // A field that does not parse counts as 0. Any value other than the default is written out as
  // typed, so the parser below judges it.
  if (toolkit::ParseInteger(field).value_or(0) != analysis::DefaultLabFieldSize) line.append(" field=").append(field);
  // Checked as a line of its own before it joins the others.
  const analysis::LabParseResult parsed = analysis::ParseLabLines(line);
  // A line the parser refuses is reported and not appended, so LabRuns only ever gains lines that
  // parse alone.
  if (parsed.error) {
    host_.MessageBox(parsed.error->reason, "Add a line");
    return;
  }
  std::string text(C("LabRuns").text);
  // Makes the new line start on a line of its own, even when the text did not end with a newline.
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  text.append(line).push_back('\n');
  form_.SetText(C("LabRuns"), std::move(text));
}

void LabPage::TheoryClick() {
  // Keeps the current row count but changes the columns for the theory checkbox, then refills the
  // table so the cells match the new header.
  form_.SetGridShape(C("LabTable"), C("LabTable").rows, ColumnWidths());
  FillTable();
  form_.Invalidate(C("LabPlot"));
}

// The lab the page describes, or none after one message naming what is wrong.
std::optional<analysis::LabSetup> LabPage::ReadSetup() {
  const analysis::LabParseResult parsed = analysis::ParseLabLines(C("LabRuns").text);
  if (parsed.error) {
    host_.MessageBox(parsed.error->Message(), "Lab");
    return std::nullopt;
  }
  analysis::LabSetup setup;
  setup.lines = parsed.lines;
  const auto repeats = toolkit::ParseInteger(C("LabRepeats").text);
  const auto seed = toolkit::ParseUnsigned(C("LabSeed").text);
  const auto from = toolkit::ParseReal(C("LabFitFrom").text);
  const auto limit = toolkit::ParseReal(C("LabFitLimit").text);
  // The entries are checked in this order, and only the first one that fails gets a message. Any
  // failure returns no setup.
  if (!repeats || *repeats < analysis::MinLabRepeats || *repeats > analysis::MaxLabRepeats) {
    host_.MessageBox("The repeats must be a whole number from 1 to 1000.", "Repeats");
  } else if (!seed) {
    host_.MessageBox("The seed must be a whole number from 0 to 4294967295.", "Seed");
  } else if (!from || *from < analysis::MinFitFrom || *from > analysis::MaxFitFrom) {
    host_.MessageBox("The fit's lower X must be a number from 0 to 0.5.", "Fit from");
  } else if (!limit || *limit < analysis::MinFitLimit || *limit > analysis::MaxFitLimit) {
    host_.MessageBox("The fit's upper X must be a number from 0.9 to 0.99999.", "Fit to");
  } else {
    setup.repeats = *repeats;
    setup.seed = *seed;
    setup.fitFrom = *from;
    setup.fitLimit = *limit;
    return setup;
  }
  return std::nullopt;
}

void LabPage::StartClick() {
  if (Running()) return;
  auto setup = ReadSetup();
  if (!setup) return;
  // A copy of the lines as they were at start, for the report. LabRuns is disabled while the run
  // goes.
  linesText_ = C("LabRuns").text;
  run_.reset();  // the last lab's workers end before the next one's start
  run_ = makeRun_(std::move(*setup));
  records_.clear();
  partial_ = false;
  startedMs_ = NowMs();
  // One row per line plus the header row.
  form_.SetGridShape(C("LabTable"), static_cast<int>(run_->Setup().lines.size()) + 1, ColumnWidths());
  FillTable();
  ShowRunning(true);
  ShowProgress();
}

void LabPage::StopClick() {
  if (run_ != nullptr) run_->Stop();
}

void LabPage::ShowRunning(bool running) {
  form_.SetEnabled(C("LabStart"), !running);
  form_.SetEnabled(C("LabStop"), running);
  form_.SetEnabled(C("LabRuns"), !running);
  form_.SetEnabled(C("LabTimer"), running);
}

void LabPage::Tick() {
  if (run_ == nullptr) return;
  // Works for about one slice and then returns to the caller. The timer's interval is longer, so
  // the window has time to respond between slices.
  run_->RunFor(std::chrono::milliseconds(SliceMilliseconds));
  ShowProgress();
  if (!run_->Finished()) return;
  records_ = run_->Records();
  // Fewer records than jobs means the run ended early, for example after Stop. FillTable then
  // marks the short lines "(partial)".
  partial_ = static_cast<int>(records_.size()) < run_->Total();
  ShowRunning(false);
  ShowResults();
  // The results are shown first, then the message, so the table already holds whatever finished
  // before the refusal.
  if (const auto refused = run_->Refused()) {
    host_.MessageBox("A line's conditions were refused; the lab stopped.", "Lab");
  }
}

void LabPage::ShowProgress() {
  const int done = run_->Completed();
  const int total = run_->Total();
  const long long progress = run_->Progress();  // thousandths of a job: the bar moves within a job too
  // The bar's range is total thousandths. For example, with 3 jobs and one and a half done, it
  // shows 1500 of 3000.
  form_.SetProgress(C("LabProgress"), static_cast<int>(progress), total * 1000);
  const long long elapsedMs = NowMs() - startedMs_;
  // In tenths of a second: the status moves at every other tick, even while the page's
  // workers are still starting and no run has come back.
  const long long tenths = (elapsedMs + 50) / 100;
  std::string status = "run " + std::to_string(done) + " of " + std::to_string(total) + ", " +
                       std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
  if (run_->Finished()) {
    // "stopped" only when Stop ended the run before every job was done; otherwise "done".
    status += run_->Stopped() && done < total ? ", stopped" : ", done";
  } else if (progress > 0) {
    // Multiplies before dividing to keep precision. For example, 10000 ms elapsed with 1000 of
    // 4000 thousandths done gives 10000 * 3000 / 1000 = 30000 ms, shown as 30 s.
    const long long left = elapsedMs * (1000LL * total - progress) / progress / 1000;
    status += ", about " + std::to_string(left) + " s left";
  }
  form_.SetText(C("LabStatus"), status);
}

void LabPage::FillTable() {
  toolkit::Control& table = C("LabTable");
  const bool theory = C("LabTheory").checked;
  const std::vector<std::string> header = LabTableHeader(theory);
  for (int c = 0; c < static_cast<int>(header.size()); ++c) form_.SetCell(table, c, 0, header[static_cast<std::size_t>(c)]);
  if (run_ == nullptr) return;
  // Summaries are matched to lines by their one-based run number. A line without one gets 15 blank
  // cells, so the theory columns stay aligned.
  const auto summaries = analysis::Summarise(records_);
  const auto& lines = run_->Setup().lines;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const sim::RunConditions& conditions = lines[l].conditions;
    std::vector<std::string> row{std::to_string(lines[l].lineNumber), runs::RunText(conditions),
                                 FieldText(sim::FieldCellsOf(conditions.fieldScale)), ""};
    const analysis::RunSummary* s = nullptr;
    for (const auto& summary : summaries) {
      if (summary.run == static_cast<int>(l) + 1) s = &summary;
    }
    if (s != nullptr) {
      // Marks a line whose summary holds fewer repeats than the setup asked for.
      row[3] = std::to_string(s->repeats) + (s->repeats < run_->Setup().repeats ? " (partial)" : "");
      for (const analysis::Spread* spread : {&s->n, &s->logK, &s->tHalf, &s->tStar, &s->xStar}) AddSpread(row, *spread);
    } else {
      row.resize(row.size() + 15);
    }
    if (theory) {
      const analysis::AvramiTheory t = analysis::TheoryOf(conditions);
      row.push_back(FormatPicture(Figure, t.n));
      // The fitted log K at the theoretical n appears only when the summary has values for it.
      row.push_back(s != nullptr && s->logKFixedN.count > 0 ? FormatPicture(Figure, s->logKFixedN.mean) : "");
      row.push_back(FormatPicture(Figure, t.logK));
      row.push_back(FormatPicture(Figure, t.tHalf));
    }
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      form_.SetCell(table, c, static_cast<int>(l) + 1, row[static_cast<std::size_t>(c)]);
    }
  }
}

void LabPage::ShowResults() {
  FillTable();
  plotData_ = {};
  // One series per line, with an empty one where a line has no first run, so the plot's index l
  // always means line l.
  plotData_.records = records_;
  for (int l = 0; l < static_cast<int>(run_->Setup().lines.size()); ++l) {
    const analysis::LabFirstRun* f = run_->FirstRun(l);
    plotData_.lines.push_back(f != nullptr ? f->series : analysis::LabLineSeries{});
  }
  form_.Invalidate(C("LabPlot"));
  toolkit::Control& table = C("LabTable");
  // Row 0 means nothing is selected yet. Selecting row 1 fires onSelect, which shows that line's
  // picture.
  if (table.selectedRow == 0) {
    form_.SelectRow(table, 1);  // shows its picture
  } else {
    ShowPicture(table.selectedRow - 1);
  }
}

// The field picture of line l's first repeat, once it has run; the picture stays as it is
// while there is none.
void LabPage::ShowPicture(int line) {
  const analysis::LabFirstRun* first = run_ != nullptr && line >= 0 ? run_->FirstRun(line) : nullptr;
  if (first == nullptr) return;
  // Every second pixel of the field picture: the page has room for half its side.
  toolkit::Control& image = C("LabPicture");
  toolkit::Picture half;
  // Sized to the control and black where the source picture does not reach.
  half.Reset(image.width, image.height, toolkit::Black);
  for (int y = 0; y < half.Height(); ++y) {
    for (int x = 0; x < half.Width(); ++x) {
      // Skips pixels that would fall outside the source when it is smaller than twice the control.
      if (2 * x >= first->picture.Width() || 2 * y >= first->picture.Height()) continue;
      half.SetPixel(x, y, first->picture.Pixel(2 * x, 2 * y));
    }
  }
  form_.ShowPicture(image, half);
  form_.SetText(C("LabPictureLabel"), "The first repeat of " + runs::RunText(first->series.conditions));
}

analysis::LabPlotKind LabPage::PlotKind() const {
  // When more than one radio reads as checked, HalfTime wins over Exponent, and Avrami is the
  // fallback.
  if (C("LabPlotHalfTime").checked) return analysis::LabPlotKind::HalfTime;
  if (C("LabPlotExponents").checked) return analysis::LabPlotKind::Exponent;
  return analysis::LabPlotKind::Avrami;
}

void LabPage::PlotKindClick() { form_.Invalidate(C("LabPlot")); }

void LabPage::PaintPlot(toolkit::Canvas& canvas) {
  canvas.brushColour = toolkit::White;
  canvas.penColour = toolkit::White;
  canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
  // Before any results the plot is left white.
  if (plotData_.lines.empty()) return;
  analysis::DrawLabPlot(canvas, PlotKind(), plotData_, C("LabTheory").checked);
}

bool LabPage::HaveResults() {
  // Needs records from a run that is no longer running; otherwise the user is told to run the lab
  // first.
  if (!records_.empty() && !Running()) return true;
  host_.MessageBox("Run the lab first.", "Save");
  return false;
}

void LabPage::SaveReportClick() {
  if (!HaveResults()) return;
  analysis::LabReport report;
  report.student = C("LabStudent").text;
  report.notes = C("LabNotes").text;
  report.date = Today();
  report.version = std::string(Version);
  report.linesText = linesText_;
  report.setup = run_->Setup();
  report.records = records_;
  report.theory = C("LabTheory").checked;
  report.plots = analysis::LabReportPlots(plotData_.lines, records_, report.theory);
  // At most MaxReportPictures pictures. A line without a first run gets an empty string, so each
  // picture keeps its line's position.
  for (int l = 0; l < static_cast<int>(report.setup.lines.size()) && l < analysis::MaxReportPictures; ++l) {
    const analysis::LabFirstRun* f = run_->FirstRun(l);
    report.pictures.push_back(f != nullptr ? toolkit::EncodePng(f->picture) : std::string());
  }
  host_.SaveFile("polycryst-lab-report.html", "text/html", analysis::LabReportHtml(report));
}

void LabPage::SavePlotsClick() {
  if (!HaveResults()) return;
  const bool theory = C("LabTheory").checked;
  struct Plot {
    analysis::LabPlotKind kind;
    const char* name;
  };
  for (const Plot p : {Plot{analysis::LabPlotKind::Avrami, "polycryst-lab-avrami.svg"},
                       Plot{analysis::LabPlotKind::HalfTime, "polycryst-lab-halftime.svg"},
                       Plot{analysis::LabPlotKind::Exponent, "polycryst-lab-exponents.svg"}}) {
    // If the user cancels one file, the remaining files are not offered.
    if (!host_.SaveFile(p.name, "image/svg+xml", analysis::LabPlotSvg(p.kind, plotData_, 640, 480, theory))) return;
  }
}

void LabPage::SaveStatsClick() {
  // These two saves check only that records_ has entries, and the statistics are summarised from
  // them at save time.
  if (records_.empty()) {
    host_.MessageBox("Run the lab first.", "Save statistics");
    return;
  }
  host_.SaveFile("polycryst-lab-stats.csv", "text/csv", analysis::StatsCsv(analysis::Summarise(records_)));
}

void LabPage::SaveRunsClick() {
  if (records_.empty()) {
    host_.MessageBox("Run the lab first.", "Save runs");
    return;
  }
  host_.SaveFile("polycryst-lab-runs.csv", "text/csv", analysis::RunsCsv(records_));
}

}  // namespace polycryst::ui
