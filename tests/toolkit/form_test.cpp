#include "toolkit/form.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace polycryst::toolkit {
namespace {

// What a backend is told, in order.
struct Recorder final : Observer {
  std::vector<std::tuple<std::string, Change>> changes;
  std::vector<std::tuple<std::string, int, int>> cells;
  void ControlChanged(Control& c, Change change) override { changes.emplace_back(c.name, change); }
  void CellChanged(Control& grid, int column, int row) override { cells.emplace_back(grid.name, column, row); }
};

Control Made(Kind kind, std::string name) {
  Control c;
  c.kind = kind;
  c.name = std::move(name);
  return c;
}

// A 3 x 2 grid and a hidden label.
struct GridForm {
  Form form;
  Control& grid;
  Control& hidden;
  GridForm() : grid(AddGrid()), hidden(form.Add(Made(Kind::Label, "Hidden"), nullptr)) { hidden.visible = false; }
  Control& AddGrid() {
    Control c = Made(Kind::StringGrid, "Grid");
    c.columns = 3;
    c.rows = 2;
    return form.Add(std::move(c), nullptr);
  }
};

// A backend learns which cell changed, so that it touches that cell only.
TEST(Form, ACellSetReportsThatCellAndNothingWhenUnchanged) {
  GridForm f;
  Recorder r;
  f.form.SetObserver(&r);
  f.form.SetCell(f.grid, 2, 1, "x");
  f.form.SetCell(f.grid, 2, 1, "x");  // the same text: nothing to tell
  f.form.SetCell(f.grid, 3, 0, "y");  // no such cell
  EXPECT_EQ(r.cells, (std::vector<std::tuple<std::string, int, int>>{{"Grid", 2, 1}}));
  EXPECT_TRUE(r.changes.empty());
}

// A backend created late gets every control's state, every cell once, and Visible only
// for what is hidden.
TEST(Form, ReplayTellsTheWholeState) {
  GridForm f;
  f.form.SetCell(f.grid, 1, 1, "z");
  Recorder r;
  ReplayState(f.form, r);
  EXPECT_EQ(r.cells.size(), 6u);
  EXPECT_EQ(std::count(r.cells.begin(), r.cells.end(), std::tuple<std::string, int, int>{"Grid", 1, 1}), 1);
  const auto told = [&](const std::string& name, Change change) {
    return std::count(r.changes.begin(), r.changes.end(), std::tuple{name, change});
  };
  for (const char* name : {"Form1", "Grid", "Hidden"}) {
    for (Change change : {Change::Font, Change::Text, Change::Geometry, Change::Enabled}) EXPECT_EQ(told(name, change), 1);
  }
  EXPECT_EQ(told("Hidden", Change::Visible), 1);
  EXPECT_EQ(told("Grid", Change::Visible), 0);
}

// A progress bar's position stays within 0..maximum, and only a change is told.
TEST(Form, ProgressIsKeptInItsRange) {
  Form form;
  Control& bar = form.Add(Made(Kind::ProgressBar, "Bar"), nullptr);
  Recorder r;
  form.SetObserver(&r);
  struct Case {
    int position, maximum;
    int shownPosition, shownMaximum;
  };
  for (const Case c : {Case{5, 10, 5, 10}, Case{12, 10, 10, 10}, Case{-3, 10, 0, 10}, Case{4, 0, 1, 1}}) {
    form.SetProgress(bar, c.position, c.maximum);
    EXPECT_EQ(bar.position, c.shownPosition);
    EXPECT_EQ(bar.maximum, c.shownMaximum);
  }
  const std::size_t told = r.changes.size();
  form.SetProgress(bar, 1, 1);  // as it stands
  EXPECT_EQ(r.changes.size(), told);
  EXPECT_EQ(told, 4u);
}

// A row is chosen only in a grid that selects rows and only among its rows below the
// fixed one; the handler runs when the choice changes, also when a smaller grid loses it.
TEST(Form, ARowIsChosenWithinTheGrid) {
  GridForm f;
  f.grid.rows = 4;
  f.grid.cells.resize(12);
  int selections = 0;
  f.grid.onSelect = [&] { ++selections; };
  f.form.SelectRow(f.grid, 2);
  EXPECT_EQ(f.grid.selectedRow, 0) << "a grid that does not select rows";
  f.grid.selectsRows = true;
  Recorder r;
  f.form.SetObserver(&r);
  struct Case {
    int row, chosen, selectionsSoFar;
  };
  for (const Case c : {Case{2, 2, 1}, Case{2, 2, 1}, Case{3, 3, 2}, Case{4, 0, 3}, Case{0, 0, 3}, Case{-1, 0, 3},
                       Case{1, 1, 4}}) {
    f.form.SelectRow(f.grid, c.row);
    EXPECT_EQ(f.grid.selectedRow, c.chosen) << c.row;
    EXPECT_EQ(selections, c.selectionsSoFar) << c.row;
  }
  EXPECT_EQ(std::count(r.changes.begin(), r.changes.end(), std::tuple{std::string("Grid"), Change::Selection}), 4);
  f.form.SetGridShape(f.grid, 3, {10, 10, 10});  // row 1 stays
  EXPECT_EQ(f.grid.selectedRow, 1);
  f.form.SelectRow(f.grid, 2);
  f.form.SetGridShape(f.grid, 2, {10, 10, 10});  // row 2 is gone
  EXPECT_EQ(f.grid.selectedRow, 0);
  EXPECT_EQ(selections, 6);
}

}  // namespace
}  // namespace polycryst::toolkit
