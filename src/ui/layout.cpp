/*
 * Describes the main window as constant tables that other code reads: a font for each FontId, one
 * record per control, a spoken name for controls whose caption says too little, and the Tab order.
 * A control record gives its kind, a name, its parent's name (empty for controls placed on the
 * form itself), its position and size, caption, font, flags, and optionally a click or a paint
 * handler. Each handler is a captureless lambda that receives the TForm1 and calls one of its
 * methods; the Lab page's handlers reach the LabPage through f.Lab(). The tables refer to each
 * other only by control name, so a renamed control must be renamed in every table that lists it.
 */
#include "ui/layout.hpp"

#include "ui/form1.hpp"

namespace polycryst::ui {

using toolkit::Kind;

// Builds the concrete font for each FontId as a toolkit::Font aggregate of face, size, a flag, an
// optional colour and a trailing 0. Only R18 and T17 carry a colour of their own; the other named
// ids leave it as std::nullopt. The switch has no default label, so an enumerator without a case
// here falls out of it and gets the empty Font returned at the end.
toolkit::Font MakeFont(FontId id) {
  switch (id) {
    // A18, A17 and A15 share face and colour and differ only in size; A15 appears only on the two
    // string grids, StringGrid1 and LabTable.
    case FontId::A18: return {"Arial", 18, false, std::nullopt, 0};
    case FontId::A17: return {"Arial", 17, false, std::nullopt, 0};
    case FontId::A15: return {"Arial", 15, false, std::nullopt, 0};
    // A18 in red; only the two BitButton rows, Exit and Clear all, use it.
    case FontId::R18: return {"Arial", 18, false, toolkit::Rgb{255, 0, 0}, 0};
    // The only serif face and the only entry with its flag set to true, in white; its only users
    // are the four title labels flagged OnTheField.
    case FontId::T17: return {"Times New Roman", 17, true, toolkit::White, 0};
    // Inherit names no font of its own, so it leaves the switch and returns the value-initialised
    // Font below.
    case FontId::Inherit: break;
  }
  return {};
}

namespace {

using F = FontId;
// A row's flags column is an unsigned mask, and every row in the table sets at most one bit.
// Checked marks the starting choice: each radio group has exactly one such row (slot 1,
// retardation Off, Spherulite, 1000x1000, the lab's Spherulite add mode and Avrami plot), and
// LabTheory is the only check box that starts ticked.
constexpr unsigned Checked = flag::Checked;
// Rows that start Disabled: Button3 (Halt/Resume), Edit2, LabTimer and LabStop. Edit2 starts
// disabled while the Spherulite radio in the same group is the checked one.
constexpr unsigned Disabled = flag::Disabled;
// Only Label1 and the long legend Label3 wrap; Label3 has to fit its text into a 676 by 41 box.
constexpr unsigned WordWrap = flag::WordWrap;
// Default is set once on each page that has a start or change button: Button1 on the experiment
// page, Button2 inside GroupBox5 on the analysis page, LabStart on the lab page; the help page has
// none.
constexpr unsigned Default = flag::Default;
// Only the four title labels carry it: Label51, Label61, Label62 and Label63. All four use T17 and
// are stacked at left 60 with tops 76, 108, 140 and 180.
constexpr unsigned OnTheField = flag::OnTheField;

// One row per control: kind, name, parent name, position, size, caption and font, then flags,
// click handler and paint handler, which trailing fields a row may leave off. Every parent row
// stands above the rows that name it. Controls inside a group use small offsets within their box,
// e.g. Edit1 at 20,24 in GroupBox1's 282 by 56. The save row sits at top 636, just under
// PageControl1's 630 height, each button 10 pixels after the last (8+230=238, next at 248).
// RadioButton3 to RadioButton10 pass slots 1 to 8. LabAddN and LabAddI share one rectangle.
constexpr LayoutRecord Layout[] = {
    {Kind::PageControl, "PageControl1", "", 0, 0, 1238, 630, "", F::A18},
    {Kind::Timer, "Timer1", "", 0, 0, 0, 0, "", F::Inherit, 0, nullptr, nullptr},
    {Kind::Page, "TabSheet1", "PageControl1", 0, 0, 0, 0, " ExperimentPage "},
    {Kind::Page, "TabSheet2", "PageControl1", 0, 0, 0, 0, " AnalysisPage "},
    {Kind::Page, "TabSheet4", "PageControl1", 0, 0, 0, 0, "LabPage"},
    {Kind::Page, "TabSheet3", "PageControl1", 0, 0, 0, 0, " HelpPage "},
    {Kind::Timer, "LabTimer", "", 0, 0, 0, 0, "", F::Inherit, Disabled, nullptr, nullptr},
    // The row of save actions under the pages.
    {Kind::Button, "SaveSeries", "", 8, 636, 230, 25, "Save the runs' series (CSV)", F::A17, 0,
     [](TForm1& f) { f.SaveSeriesClick(); }},
    {Kind::Button, "SaveSummary", "", 248, 636, 240, 25, "Save the summary table (TSV)", F::A17, 0,
     [](TForm1& f) { f.SaveSummaryClick(); }},
    {Kind::Button, "SavePicture", "", 498, 636, 230, 25, "Save the field picture (PNG)", F::A17, 0,
     [](TForm1& f) { f.SavePictureClick(); }},
    {Kind::Button, "SavePlots", "", 738, 636, 170, 25, "Save the plots (SVG)", F::A17, 0,
     [](TForm1& f) { f.SavePlotsClick(); }},

    // Experiment page.
    {Kind::Image, "Image1", "TabSheet1", 30, 25, 500, 500, ""},
    {Kind::Image, "Image2", "TabSheet1", 652, 24, 300, 180, ""},
    {Kind::Label, "Label4", "TabSheet1", 631, 112, 11, 21, "X", F::A18},
    {Kind::Label, "Label5", "TabSheet1", 957, 112, 46, 21, "dX/dt ", F::A18},
    {Kind::Label, "Label6", "TabSheet1", 624, 22, 23, 19, "1.0", F::A17},
    {Kind::Label, "Label7", "TabSheet1", 643, 210, 14, 19, "0 ", F::A17},
    {Kind::Label, "Label8", "TabSheet1", 937, 210, 48, 19, "", F::A17},
    {Kind::Label, "Label9", "TabSheet1", 957, 22, 48, 19, "", F::A17},
    {Kind::Label, "Label10", "TabSheet1", 624, 194, 23, 19, "0.0", F::A17},
    {Kind::Label, "Label11", "TabSheet1", 957, 192, 41, 19, "0.000", F::A17},
    {Kind::Label, "Label13", "TabSheet1", 1016, 23, 64, 21, "Slot number = 1", F::A18},
    {Kind::Label, "Label51", "TabSheet1", 60, 76, 246, 19, "POLYCRYST", F::T17, OnTheField},
    {Kind::Label, "Label53", "TabSheet1", 796, 210, 33, 21, "time", F::A18},
    {Kind::Label, "Label43", "TabSheet1", 360, 530, 158, 19, "Field size: 1000x1000", F::A17},
    {Kind::Label, "Label58", "TabSheet1", 669, 240, 57, 19, "", F::A17},
    {Kind::Label, "Label59", "TabSheet1", 760, 240, 57, 19, "", F::A17},
    {Kind::Label, "Label61", "TabSheet1", 60, 108, 316, 19, "CRYSTALLISATION OF POLYMERS", F::T17, OnTheField},
    {Kind::Label, "Label62", "TabSheet1", 60, 140, 199, 19, "(a simulation programme) ", F::T17, OnTheField},
    {Kind::Label, "Label63", "TabSheet1", 60, 180, 157, 19, "polycryst developers, 2026", F::T17, OnTheField},
    {Kind::GroupBox, "GroupBox1", "TabSheet1", 642, 422, 282, 56, "Number of nuclei", F::A18},
    {Kind::Button, "Button1", "TabSheet1", 642, 550, 75, 25, "Start", F::A18, Default,
     [](TForm1& f) { f.Button1Click(); }},
    {Kind::Button, "Button3", "TabSheet1", 723, 550, 112, 25, "Halt/Resume", F::A18, Disabled,
     [](TForm1& f) { f.Button3Click(); }},
    {Kind::Button, "Button4", "TabSheet1", 1008, 159, 101, 25, "Clear graph", F::A18, 0,
     [](TForm1& f) { f.Button4Click(); }},
    {Kind::GroupBox, "GroupBox2", "TabSheet1", 642, 284, 359, 53, "Slot number", F::A18},
    {Kind::Button, "Button5", "TabSheet1", 1008, 302, 86, 25, "Clear one", F::A18, 0,
     [](TForm1& f) { f.Button5Click(); }},
    {Kind::GroupBox, "GroupBox3", "TabSheet1", 940, 422, 171, 56, "Retardation plate", F::A18},
    {Kind::GroupBox, "GroupBox4", "TabSheet1", 642, 353, 551, 56, "Growth Mode", F::A18},
    {Kind::BitButton, "BitBtn1", "TabSheet1", 922, 550, 75, 25, "Exit", F::R18, 0,
     [](TForm1& f) { f.BitBtn1Click(); }},
    {Kind::BitButton, "BitBtn2", "TabSheet1", 1102, 302, 86, 25, "Clear all", F::R18, 0,
     [](TForm1& f) { f.BitBtn2Click(); }},
    {Kind::GroupBox, "GroupBox6", "TabSheet1", 642, 484, 348, 51, "Field size", F::A18},
    {Kind::Button, "Button7", "TabSheet1", 841, 550, 75, 25, "Quit", F::A18, 0, [](TForm1& f) { f.Button7Click(); }},

    {Kind::Label, "Label1", "GroupBox1", 158, 24, 108, 19, "(1<=N<=2500)", F::A17, WordWrap},
    {Kind::Label, "Label12", "GroupBox1", 88, 24, 59, 19, "/250000", F::A17},
    {Kind::Edit, "Edit1", "GroupBox1", 20, 24, 61, 27, "25", F::A17},

    {Kind::Radio, "RadioButton3", "GroupBox2", 20, 22, 41, 21, "1", F::A17, Checked,
     [](TForm1& f) { f.SlotRadioClick(1); }},
    {Kind::Radio, "RadioButton4", "GroupBox2", 62, 22, 41, 21, "2", F::A17, 0, [](TForm1& f) { f.SlotRadioClick(2); }},
    {Kind::Radio, "RadioButton5", "GroupBox2", 104, 22, 51, 21, "3", F::A17, 0, [](TForm1& f) { f.SlotRadioClick(3); }},
    {Kind::Radio, "RadioButton6", "GroupBox2", 146, 22, 41, 21, "4", F::A17, 0, [](TForm1& f) { f.SlotRadioClick(4); }},
    {Kind::Radio, "RadioButton7", "GroupBox2", 180, 22, 41, 21, "5", F::A17, 0, [](TForm1& f) { f.SlotRadioClick(5); }},
    {Kind::Radio, "RadioButton8", "GroupBox2", 222, 22, 41, 21, "6", F::A17, 0, [](TForm1& f) { f.SlotRadioClick(6); }},
    {Kind::Radio, "RadioButton9", "GroupBox2", 264, 22, 41, 21, "7", F::A17, 0, [](TForm1& f) { f.SlotRadioClick(7); }},
    {Kind::Radio, "RadioButton10", "GroupBox2", 306, 22, 41, 21, "8", F::A17, 0,
     [](TForm1& f) { f.SlotRadioClick(8); }},

    {Kind::Radio, "RadioButton1", "GroupBox3", 30, 28, 51, 21, "Off", F::A17, Checked,
     [](TForm1& f) { f.RadioButton1Click(); }},
    {Kind::Radio, "RadioButton2", "GroupBox3", 94, 26, 61, 21, "On", F::A17, 0,
     [](TForm1& f) { f.RadioButton2Click(); }},

    {Kind::Label, "Label2", "GroupBox4", 338, 24, 203, 19, "(1<=cylindrite height<=180)", F::A17},
    {Kind::Radio, "RadioButton11", "GroupBox4", 20, 24, 131, 21, "Spherulite (2D)", F::A17, Checked,
     [](TForm1& f) { f.RadioButton11Click(); }},
    {Kind::Radio, "RadioButton12", "GroupBox4", 162, 24, 131, 21, "Cylindrite (2D)", F::A17, 0,
     [](TForm1& f) { f.RadioButton12Click(); }},
    {Kind::Edit, "Edit2", "GroupBox4", 296, 24, 36, 27, "25", F::A17, Disabled},

    {Kind::Radio, "RadioButton13", "GroupBox6", 20, 20, 84, 21, "500x500", F::A17, 0,
     [](TForm1& f) { f.RadioButton13Click(); }},
    {Kind::Radio, "RadioButton14", "GroupBox6", 116, 20, 111, 21, "1000x1000", F::A17, Checked,
     [](TForm1& f) { f.RadioButton14Click(); }},
    {Kind::Radio, "RadioButton15", "GroupBox6", 230, 20, 101, 21, "2000x2000", F::A17, 0,
     [](TForm1& f) { f.RadioButton15Click(); }},

    // Analysis page.
    {Kind::PaintBox, "PaintBox3", "TabSheet2", 90, 12, 250, 450, "", F::Inherit, 0, nullptr,
     [](TForm1& f, toolkit::Canvas& c) { f.PaintBox3Paint(c); }},
    {Kind::Label, "Label14", "TabSheet2", 80, 468, 16, 21, "-1", F::A18},
    {Kind::Label, "Label15", "TabSheet2", 130, 468, 10, 21, "0", F::A18},
    {Kind::Label, "Label16", "TabSheet2", 180, 468, 10, 21, "1", F::A18},
    {Kind::Label, "Label17", "TabSheet2", 230, 468, 10, 21, "2", F::A18},
    {Kind::Label, "Label18", "TabSheet2", 70, 2, 10, 21, "2", F::A18},
    {Kind::Label, "Label19", "TabSheet2", 65, 352, 16, 21, "-5", F::A18},
    {Kind::Label, "Label20", "TabSheet2", 65, 302, 16, 21, "-4", F::A18},
    {Kind::Label, "Label21", "TabSheet2", 65, 252, 16, 21, "-3", F::A18},
    {Kind::Label, "Label22", "TabSheet2", 65, 202, 16, 21, "-2", F::A18},
    {Kind::Label, "Label23", "TabSheet2", 65, 152, 16, 21, "-1", F::A18},
    {Kind::Label, "Label24", "TabSheet2", 70, 102, 10, 21, "0", F::A18},
    {Kind::Label, "Label25", "TabSheet2", 280, 468, 10, 21, "3", F::A18},
    {Kind::Label, "Label26", "TabSheet2", 182, 488, 62, 21, "Log ( t )", F::A18},
    {Kind::PaintBox, "PaintBox2", "TabSheet2", 36, 120, 27, 191, "", F::A18, 0, nullptr,
     [](TForm1& f, toolkit::Canvas& c) { f.PaintBox2Paint(c); }},
    {Kind::Label, "Label27", "TabSheet2", 70, 52, 10, 21, "1", F::A18},
    {Kind::Label, "Label28", "TabSheet2", 346, 166, 53, 19, "X=0.10", F::A17},
    {Kind::Label, "Label29", "TabSheet2", 346, 109, 53, 19, "X=0.90", F::A17},
    {Kind::Label, "Label30", "TabSheet2", 346, 195, 53, 19, "X=0.05", F::A17},
    {Kind::Label, "Label32", "TabSheet2", 346, 216, 53, 19, "X=0.01", F::A17},
    {Kind::Label, "Label33", "TabSheet2", 346, 79, 53, 19, "X=0.99", F::A17},
    {Kind::PaintBox, "PaintBox4", "TabSheet2", 565, 40, 350, 200, "", F::Inherit, 0, nullptr,
     [](TForm1& f, toolkit::Canvas& c) { f.PaintBox4Paint(c); }},
    {Kind::Label, "Label34", "TabSheet2", 548, 224, 9, 19, "0", F::A17},
    {Kind::Label, "Label35", "TabSheet2", 522, 32, 23, 19, "", F::A17},
    {Kind::Label, "Label36", "TabSheet2", 544, 130, 11, 21, "X", F::A18},
    {Kind::Label, "Label37", "TabSheet2", 921, 130, 41, 21, "dX/dt", F::A18},
    {Kind::Label, "Label38", "TabSheet2", 921, 224, 9, 19, "0", F::A17},
    {Kind::Label, "Label39", "TabSheet2", 921, 32, 57, 19, "", F::A17},
    {Kind::Label, "Label40", "TabSheet2", 921, 160, 103, 19, "( X = 0.3935 )", F::A17},
    {Kind::Label, "Label42", "TabSheet2", 346, 258, 62, 19, "X=0.001", F::A17},
    {Kind::Label, "Label44", "TabSheet2", 96, 132, 103, 19, "( X = 0.3935 )", F::A17},
    {Kind::Label, "Label45", "TabSheet2", 563, 244, 9, 19, "0", F::A17},
    {Kind::Label, "Label46", "TabSheet2", 900, 244, 27, 19, "", F::A17},
    {Kind::Label, "Label47", "TabSheet2", 722, 244, 54, 21, "Time, t", F::A18},
    {Kind::Label, "Label48", "TabSheet2", 541, 288, 91, 21, "SUMMARY", F::A18},
    {Kind::Label, "Label49", "TabSheet2", 106, 28, 117, 21, "AVRAMI PLOT", F::A18},
    {Kind::Label, "Label3", "TabSheet2", 517, 532, 676, 41,
     "Ht: Height of cylindrite (=length of needle-like nucleus), t*: Time giving dXdt the maximum,      X*: X at "
     "the dX/dt maximum, ND: Nucleus density, ND(exp): The same obtained from experimental K. ",
     F::A17, WordWrap},
    {Kind::Label, "Label52", "TabSheet2", 346, 50, 80, 19, "X=0.99999", F::A17},
    {Kind::Label, "Label54", "TabSheet2", 65, 452, 16, 21, "-7", F::A18},
    {Kind::Label, "Label55", "TabSheet2", 65, 402, 16, 21, "-6", F::A18},
    {Kind::Label, "Label56", "TabSheet2", 330, 468, 10, 21, "4", F::A18},
    {Kind::Label, "Label31", "TabSheet2", 626, 11, 231, 21, "X vs. t (left), dX/dt vs. t (right)", F::A18},
    {Kind::StringGrid, "StringGrid1", "TabSheet2", 541, 316, 652, 203, "", F::A15},
    {Kind::CheckBox, "CheckBox1", "TabSheet2", 518, 340, 21, 21, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(1); }},
    {Kind::CheckBox, "CheckBox2", "TabSheet2", 518, 360, 21, 21, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(2); }},
    {Kind::CheckBox, "CheckBox3", "TabSheet2", 518, 380, 21, 22, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(3); }},
    {Kind::CheckBox, "CheckBox4", "TabSheet2", 518, 400, 21, 21, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(4); }},
    {Kind::CheckBox, "CheckBox5", "TabSheet2", 518, 420, 21, 21, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(5); }},
    {Kind::CheckBox, "CheckBox6", "TabSheet2", 518, 440, 21, 21, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(6); }},
    {Kind::CheckBox, "CheckBox7", "TabSheet2", 518, 460, 21, 21, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(7); }},
    {Kind::CheckBox, "CheckBox8", "TabSheet2", 518, 480, 21, 22, "", F::A18, 0, [](TForm1& f) { f.SlotCheckClick(8); }},
    {Kind::GroupBox, "GroupBox5", "TabSheet2", 48, 518, 400, 64, "Change the least-square linear fitting upper limit",
     F::A18},
    {Kind::Button, "Button8", "TabSheet2", 960, 247, 25, 25, "+", F::A17, 0, [](TForm1& f) { f.Button8Click(); }},
    {Kind::Button, "Button9", "TabSheet2", 935, 247, 25, 25, "-", F::A17, 0, [](TForm1& f) { f.Button9Click(); }},
    {Kind::Button, "Button10", "TabSheet2", 974, 27, 25, 25, "+", F::A17, 0, [](TForm1& f) { f.Button10Click(); }},
    {Kind::Button, "Button11", "TabSheet2", 974, 52, 25, 25, "-", F::A17, 0, [](TForm1& f) { f.Button11Click(); }},
    {Kind::Button, "Button12", "TabSheet2", 496, 27, 25, 25, "+", F::A17, 0, [](TForm1& f) { f.Button12Click(); }},
    {Kind::Button, "Button13", "TabSheet2", 496, 52, 25, 25, "-", F::A17, 0, [](TForm1& f) { f.Button13Click(); }},

    {Kind::Label, "Label41", "GroupBox5", 90, 30, 145, 19, "(0.9<=X<=0.99999)", F::A17},
    {Kind::Edit, "Edit3", "GroupBox5", 20, 26, 61, 27, "0.99", F::A17},
    {Kind::Button, "Button2", "GroupBox5", 242, 26, 70, 25, "Change", F::A18, Default,
     [](TForm1& f) { f.Button2Click(); }},

    // Lab page: the conditions and how to run them on the left, the results on the right.
    {Kind::Label, "LabRunsLabel", "TabSheet4", 10, 6, 400, 19, "Conditions, one per line:", F::A17},
    {Kind::Memo, "LabRuns", "TabSheet4", 10, 28, 400, 168, "", F::A17},
    {Kind::GroupBox, "LabAddGroup", "TabSheet4", 10, 202, 400, 92, "Add a line", F::A18},
    {Kind::Radio, "LabAddSpherulite", "LabAddGroup", 8, 26, 100, 21, "Spherulite", F::A17, Checked,
     [](TForm1& f) { f.Lab().AddModeClick(); }},
    {Kind::Radio, "LabAddCylindrite", "LabAddGroup", 112, 26, 100, 21, "Cylindrite", F::A17, 0,
     [](TForm1& f) { f.Lab().AddModeClick(); }},
    {Kind::Radio, "LabAddSporadic", "LabAddGroup", 216, 26, 96, 21, "Sporadic", F::A17, 0,
     [](TForm1& f) { f.Lab().AddModeClick(); }},
    {Kind::Button, "LabAdd", "LabAddGroup", 320, 24, 70, 25, "Add", F::A18, 0, [](TForm1& f) { f.Lab().AddClick(); }},
    {Kind::Label, "LabAddNLabel", "LabAddGroup", 8, 60, 16, 19, "N", F::A17},
    {Kind::Edit, "LabAddN", "LabAddGroup", 28, 56, 60, 27, "100", F::A17},
    {Kind::Edit, "LabAddI", "LabAddGroup", 28, 56, 60, 27, "5", F::A17},  // in N's place for sporadic lines
    {Kind::Label, "LabAddHLabel", "LabAddGroup", 100, 60, 12, 19, "h", F::A17},
    {Kind::Edit, "LabAddH", "LabAddGroup", 116, 56, 50, 27, "10", F::A17},
    {Kind::Label, "LabAddFieldLabel", "LabAddGroup", 180, 60, 36, 19, "field", F::A17},
    {Kind::Edit, "LabAddField", "LabAddGroup", 222, 56, 60, 27, "1000", F::A17},
    {Kind::Label, "LabStudentLabel", "TabSheet4", 10, 304, 170, 19, "Student (name or ID):", F::A17},
    {Kind::Edit, "LabStudent", "TabSheet4", 186, 300, 224, 27, "", F::A17},
    {Kind::Label, "LabNotesLabel", "TabSheet4", 10, 334, 60, 19, "Notes:", F::A17},
    {Kind::Memo, "LabNotes", "TabSheet4", 10, 356, 400, 104, "", F::A17},
    {Kind::GroupBox, "LabSetupGroup", "TabSheet4", 10, 466, 400, 120, "Runs and fit", F::A18},
    {Kind::Label, "LabRepeatsLabel", "LabSetupGroup", 8, 30, 64, 19, "Repeats", F::A17},
    {Kind::Edit, "LabRepeats", "LabSetupGroup", 78, 26, 60, 27, "20", F::A17},
    {Kind::Label, "LabSeedLabel", "LabSetupGroup", 156, 30, 40, 19, "Seed", F::A17},
    {Kind::Edit, "LabSeed", "LabSetupGroup", 202, 26, 120, 27, "1", F::A17},
    {Kind::Label, "LabFitFromLabel", "LabSetupGroup", 8, 62, 80, 19, "Fit X from", F::A17},
    {Kind::Edit, "LabFitFrom", "LabSetupGroup", 92, 58, 60, 27, "0", F::A17},
    {Kind::Label, "LabFitLimitLabel", "LabSetupGroup", 160, 62, 20, 19, "to", F::A17},
    {Kind::Edit, "LabFitLimit", "LabSetupGroup", 186, 58, 80, 27, "0.99", F::A17},
    {Kind::CheckBox, "LabTheory", "LabSetupGroup", 8, 92, 150, 21, "Show theory", F::A17, Checked,
     [](TForm1& f) { f.Lab().TheoryClick(); }},
    {Kind::Button, "LabStart", "TabSheet4", 424, 6, 75, 25, "Start", F::A18, Default,
     [](TForm1& f) { f.Lab().StartClick(); }},
    {Kind::Button, "LabStop", "TabSheet4", 505, 6, 75, 25, "Stop", F::A18, Disabled,
     [](TForm1& f) { f.Lab().StopClick(); }},
    {Kind::ProgressBar, "LabProgress", "TabSheet4", 590, 10, 200, 18, ""},
    {Kind::Label, "LabStatus", "TabSheet4", 800, 8, 420, 19, "", F::A17},
    {Kind::StringGrid, "LabTable", "TabSheet4", 424, 40, 796, 190, "", F::A15},
    {Kind::GroupBox, "LabPlotKind", "TabSheet4", 424, 236, 520, 50, "Plot", F::A18},
    {Kind::Radio, "LabPlotAvrami", "LabPlotKind", 8, 24, 130, 21, "Avrami plot", F::A17, Checked,
     [](TForm1& f) { f.Lab().PlotKindClick(); }},
    {Kind::Radio, "LabPlotHalfTime", "LabPlotKind", 150, 24, 110, 21, "Half time", F::A17, 0,
     [](TForm1& f) { f.Lab().PlotKindClick(); }},
    {Kind::Radio, "LabPlotExponents", "LabPlotKind", 272, 24, 120, 21, "Exponents", F::A17, 0,
     [](TForm1& f) { f.Lab().PlotKindClick(); }},
    {Kind::PaintBox, "LabPlot", "TabSheet4", 424, 290, 520, 262, "", F::Inherit, 0, nullptr,
     [](TForm1& f, toolkit::Canvas& c) { f.Lab().PaintPlot(c); }},
    {Kind::Image, "LabPicture", "TabSheet4", 958, 240, 250, 250, ""},
    {Kind::Label, "LabPictureLabel", "TabSheet4", 958, 494, 262, 19, "", F::A17},
    {Kind::Button, "LabSaveReport", "TabSheet4", 424, 560, 150, 25, "Save the report", F::A17, 0,
     [](TForm1& f) { f.Lab().SaveReportClick(); }},
    {Kind::Button, "LabSaveStats", "TabSheet4", 580, 560, 180, 25, "Save statistics (CSV)", F::A17, 0,
     [](TForm1& f) { f.Lab().SaveStatsClick(); }},
    {Kind::Button, "LabSaveRuns", "TabSheet4", 766, 560, 150, 25, "Save runs (CSV)", F::A17, 0,
     [](TForm1& f) { f.Lab().SaveRunsClick(); }},
    {Kind::Button, "LabSavePlots", "TabSheet4", 922, 560, 150, 25, "Save plots (SVG)", F::A17, 0,
     [](TForm1& f) { f.Lab().SavePlotsClick(); }},

    // Help page.
    {Kind::Memo, "Memo1", "TabSheet3", 20, 16, 580, 560, "", F::A17},
    {Kind::Memo, "Memo2", "TabSheet3", 624, 16, 580, 565, "", F::A17},
};

}  // namespace

// Hands out the whole Layout table as a read-only span in row order. The array is a
// namespace-scope constexpr object with static storage, so the span stays valid for the whole run
// and nothing is rebuilt between calls. The lambdas in it hold no state; each works only on the
// TForm1 it is given.
std::span<const LayoutRecord> WindowLayout() { return Layout; }

namespace {

// Gives a spoken name to controls whose caption does not say what they are: edits, images, paint
// boxes, the string grids, memos, the progress bar, and the six buttons whose caption is a single
// plus or minus sign. Every name in the first column matches a row in Layout. The sign buttons
// come in pairs, plus for longer or larger and minus for shorter or smaller: Button8 and Button9
// act on the time axis, Button10 and Button11 on dX/dt, Button12 and Button13 on X.
constexpr AccessibleName Accessible[] = {
    {"Edit1", "Number of nuclei"},
    {"Edit2", "Cylindrite height"},
    {"Edit3", "X upper limit of the fit"},
    {"Image1", "Field picture"},
    {"Image2", "Live graph of X and dX/dt"},
    {"PaintBox3", "Avrami plot"},
    {"PaintBox4", "Plot of X and dX/dt against time"},
    {"StringGrid1", "Summary table"},
    {"LabRuns", "Lab conditions, one per line"},
    {"LabTable", "Lab results"},
    {"LabProgress", "Lab progress"},
    {"LabPlot", "Lab plot"},
    {"LabPicture", "Field picture of the first repeat of the line chosen in the table"},
    {"LabAddN", "Number of nuclei of the line to add"},
    {"LabAddI", "Nucleation rate of the line to add, per million cells and time unit"},
    {"LabAddH", "Cylindrite height of the line to add"},
    {"LabAddField", "Field size of the line to add"},
    {"LabStudent", "Student name or ID"},
    {"LabNotes", "Notes"},
    {"LabRepeats", "Repeats"},
    {"LabSeed", "Seed"},
    {"LabFitFrom", "Lower X of the fit"},
    {"LabFitLimit", "Upper X of the fit"},
    {"Memo1", "Help, first part"},
    {"Memo2", "Help, second part"},
    {"Button8", "Longer time axis"},
    {"Button9", "Shorter time axis"},
    {"Button10", "Larger dX/dt axis"},
    {"Button11", "Smaller dX/dt axis"},
    {"Button12", "Larger X axis"},
    {"Button13", "Smaller X axis"},
};

}  // namespace

// A read-only span over Accessible; like the one from WindowLayout, it stays valid for the whole
// run.
std::span<const AccessibleName> AccessibleNames() { return Accessible; }

namespace {

// Each parent's controls in the order Tab visits them; the pages come in their own order.
constexpr std::string_view Tabs[] = {
    "PageControl1",  // its tabs
    "SaveSeries", "SaveSummary", "SavePicture", "SavePlots",
    // Experiment page.
    "GroupBox1", "Button1", "Button3", "Button4", "GroupBox2", "Button5", "GroupBox3", "GroupBox4", "BitBtn1", "BitBtn2",
    "GroupBox6", "Button7",
    "Edit1",
    "RadioButton3", "RadioButton4", "RadioButton5", "RadioButton6", "RadioButton7", "RadioButton8", "RadioButton9",
    "RadioButton10",
    "RadioButton1", "RadioButton2",
    "RadioButton11", "RadioButton12", "Edit2",
    "RadioButton13", "RadioButton14", "RadioButton15",
    // Analysis page.
    "StringGrid1", "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8",
    "GroupBox5", "Button8", "Button9", "Button10", "Button11", "Button12", "Button13",
    "Edit3", "Button2",
    // Lab page.
    "LabRuns", "LabAddGroup", "LabStudent", "LabNotes", "LabSetupGroup", "LabStart", "LabStop", "LabTable",
    "LabPlotKind", "LabSaveReport", "LabSaveStats", "LabSaveRuns", "LabSavePlots",
    "LabPlotAvrami", "LabPlotHalfTime", "LabPlotExponents",
    "LabAddSpherulite", "LabAddCylindrite", "LabAddSporadic", "LabAddN", "LabAddI", "LabAddH", "LabAddField", "LabAdd",
    "LabRepeats", "LabSeed", "LabFitFrom", "LabFitLimit", "LabTheory",
    // Help page.
    "Memo1", "Memo2",
};

}  // namespace

// Hands out Tabs. Entries are grouped by parent, not by screen position: on the Lab page the
// page's own controls come first, then LabPlotKind's radios, then LabAddGroup's, then
// LabSetupGroup's. So LabAdd, drawn at the top right of its group, is reached only after
// LabAddField. Labels, images, paint boxes, timers, the progress bar and the tab sheets themselves
// have no entry.
std::span<const std::string_view> TabOrder() { return Tabs; }

}  // namespace polycryst::ui
