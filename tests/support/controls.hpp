#pragma once
// The window's controls by role, for the tests. Each is the control's designer name,
// which is also its element id on the page and its Qt object name.

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace polycryst::testing::named {

// The window.
inline constexpr std::string_view Pages = "PageControl1";  // the page tabs: Experiment, Analysis, Help
inline constexpr std::string_view AnalysisPage = "TabSheet2";
inline constexpr std::string_view StepTimer = "Timer1";  // steps the run while enabled

// Experiment page: the run buttons.
inline constexpr std::string_view Start = "Button1";
inline constexpr std::string_view HaltResume = "Button3";
inline constexpr std::string_view Quit = "Button7";  // ends the run where it is
inline constexpr std::string_view Exit = "BitBtn1";  // closes the window
inline constexpr std::string_view ClearGraph = "Button4";
inline constexpr std::string_view ClearOne = "Button5";  // asks for the slot to clear
inline constexpr std::string_view ClearAll = "BitBtn2";

// Experiment page: the run's conditions.
inline constexpr std::string_view NucleiEntry = "Edit1";
inline constexpr std::string_view HeightEntry = "Edit2";      // of cylindrites
inline constexpr std::string_view PlateOff = "RadioButton1";  // the retardation plate
inline constexpr std::string_view PlateOn = "RadioButton2";
inline constexpr std::string_view Spherulites = "RadioButton11";
inline constexpr std::string_view Cylindrites = "RadioButton12";
inline constexpr std::string_view Field500 = "RadioButton13";   // 500 x 500 cells
inline constexpr std::string_view Field1000 = "RadioButton14";  // 1000 x 1000, at start-up
inline constexpr std::string_view Field2000 = "RadioButton15";  // 2000 x 2000

// The radios that make slot k (1 to 8) the current one.
inline constexpr std::array<std::string_view, 8> SlotRadios = {"RadioButton3", "RadioButton4", "RadioButton5",
                                                               "RadioButton6", "RadioButton7", "RadioButton8",
                                                               "RadioButton9", "RadioButton10"};
constexpr std::string_view SlotRadio(int k) { return SlotRadios.at(static_cast<std::size_t>(k - 1)); }

// Experiment page: what a run shows.
inline constexpr std::string_view FieldImage = "Image1";
inline constexpr std::string_view ProgressGraph = "Image2";        // X and dX/dt as the run goes
inline constexpr std::string_view FieldCellsLabel = "Label12";     // "/250000" after the nuclei entry
inline constexpr std::string_view SlotNumberLabel = "Label13";     // "Slot number = 1"
inline constexpr std::string_view StatusWordLabel = "Label58";     // Ready!, Started!, Halted!, resumed!, Finished!
inline constexpr std::string_view StatusFiguresLabel = "Label59";  // time, count and X
inline constexpr std::string_view TitleLabel = "Label51";          // the first of the title lines over the field

// Analysis page: the plots and the table.
inline constexpr std::string_view AvramiPlotArea = "PaintBox3";
inline constexpr std::string_view AvramiAxisTitleArea = "PaintBox2";  // its rotated axis title
inline constexpr std::string_view RatePlotArea = "PaintBox4";         // X and dX/dt against time
inline constexpr std::string_view AvramiPeakXLabel = "Label44";       // "( X = 0.3935 )" over the Avrami plot
inline constexpr std::string_view RatePeakXLabel = "Label40";         // the same beside the rate plot
inline constexpr std::string_view SummaryTable = "StringGrid1";

// Analysis page: the rate plot's scales, each with its label and buttons.
inline constexpr std::string_view TimeSpanLabel = "Label46";
inline constexpr std::string_view TimeSpanUp = "Button8";
inline constexpr std::string_view TimeSpanDown = "Button9";
inline constexpr std::string_view RateSpanLabel = "Label39";
inline constexpr std::string_view RateSpanUp = "Button10";
inline constexpr std::string_view RateSpanDown = "Button11";
inline constexpr std::string_view XSpanLabel = "Label35";
inline constexpr std::string_view XSpanUp = "Button12";
inline constexpr std::string_view XSpanDown = "Button13";

// Analysis page: the fit's upper X limit.
inline constexpr std::string_view FitLimitEntry = "Edit3";
inline constexpr std::string_view ChangeFitLimit = "Button2";  // the page's default button

// Lab page. Its controls' names are also the page's element ids: they say their roles.
inline constexpr std::string_view LabPage = "TabSheet4";
inline constexpr std::string_view LabStart = "LabStart";

// The check boxes that show slot k (1 to 8) in the plots.
inline constexpr std::array<std::string_view, 8> SlotChecks = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                                                               "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8"};
constexpr std::string_view SlotCheck(int k) { return SlotChecks.at(static_cast<std::size_t>(k - 1)); }

// Help page.
inline constexpr std::string_view HelpFirstPart = "Memo1";
inline constexpr std::string_view HelpSecondPart = "Memo2";

// Names as strings, for comparing with lists of control names.
inline std::vector<std::string> Names(std::span<const std::string_view> names) {
  return std::vector<std::string>(names.begin(), names.end());
}
inline std::vector<std::string> Names(std::initializer_list<std::string_view> names) {
  return Names(std::span(names.begin(), names.size()));
}

}  // namespace polycryst::testing::named
