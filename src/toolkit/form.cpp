/*
 * Keeps a form's controls as a tree, with the window as the root. The Form owns every control
 * through controls_, and each child is linked into its parent's children. Setters change a
 * control's state and report a Change to the observer only when something really differs, and some
 * of them also run the control's handlers. Click, KeyDown and Tick turn input into handler calls,
 * checking enabled state up the chain of parents. Invalidate and Paint manage a dirty flag on each
 * paint box, and TabSequence walks the tree in tab order.
 */
#include "toolkit/form.hpp"

#include <algorithm>

#include "toolkit/picture_canvas.hpp"

namespace polycryst::toolkit {

// The window is pushed first, so it stays at controls_.front(), which is where TabSequence starts
// its walk.
Form::Form() {
  Control window;
  window.kind = Kind::Window;
  window.name = "Form1";
  controls_.push_back(std::make_unique<Control>(std::move(window)));
}

// The child is linked only after the control has moved into its heap allocation, so the parent and
// children pointers point at the owned copy and stay valid as controls_ grows. A string grid gets
// rows * columns empty cells, stored row by row.
Control& Form::Add(Control control, Control* parent) {
  control.parent = parent != nullptr ? parent : &Window();
  if (control.kind == Kind::StringGrid) {
    control.cells.assign(static_cast<std::size_t>(control.rows * control.columns), std::string());
  }
  controls_.push_back(std::make_unique<Control>(std::move(control)));
  Control& added = *controls_.back();
  added.parent->children.push_back(&added);
  return added;
}

Control* Form::Find(std::string_view name) const {
  for (const auto& c : controls_) {
    if (c->name == name) return c.get();
  }
  return nullptr;
}

// Sends every control's whole state to the given observer, whether or not it is attached. Cells
// are sent for every control, and Visible only for hidden controls. Repaint is not replayed.
void ReplayState(const Form& form, Observer& observer) {
  for (const auto& c : form.Controls()) {
    for (Change change : {Change::Font, Change::Background, Change::Text, Change::Geometry, Change::Checked,
                          Change::PageIndex, Change::Enabled, Change::Timer, Change::Picture, Change::Progress, Change::Selection}) {
      observer.ControlChanged(*c, change);
    }
    for (int row = 0; row < c->rows; ++row) {
      for (int column = 0; column < c->columns; ++column) observer.CellChanged(*c, column, row);
    }
    if (!c->visible) observer.ControlChanged(*c, Change::Visible);
  }
}

// With no observer attached, the setters still update state and only the report is skipped.
void Form::Report(Control& c, Change change) {
  if (observer_ != nullptr) observer_->ControlChanged(c, change);
}

// Like the other setters, it returns early when the value is unchanged, so observers never see a
// change that did nothing.
void Form::SetText(Control& c, std::string text) {
  if (c.text == text) return;
  c.text = std::move(text);
  Report(c, Change::Text);
}

void Form::SetEnabled(Control& c, bool enabled) {
  if (c.enabled == enabled) return;
  c.enabled = enabled;
  // A timer's enabled flag is reported as Change::Timer, not Change::Enabled.
  Report(c, c.kind == Kind::Timer ? Change::Timer : Change::Enabled);
}

void Form::SetVisible(Control& c, bool visible) {
  if (c.visible == visible) return;
  c.visible = visible;
  Report(c, Change::Visible);
}

void Form::SetChecked(Control& c, bool checked) {
  if (c.checked == checked) return;
  // Checking a radio unchecks every other checked radio with the same parent, and each of those is
  // reported before the radio itself.
  if (c.kind == Kind::Radio && checked) {
    for (Control* sibling : c.parent->children) {
      if (sibling != &c && sibling->kind == Kind::Radio && sibling->checked) {
        sibling->checked = false;
        Report(*sibling, Change::Checked);
      }
    }
  }
  c.checked = checked;
  Report(c, Change::Checked);
  // A radio runs its handler when it becomes checked, a check box on every change.
  const bool notify = c.kind == Kind::CheckBox || (c.kind == Kind::Radio && checked);
  if (notify && c.onClick) c.onClick();
}

void Form::SetFontColour(Control& c, Rgb colour) {
  if (c.font.colour == colour) return;
  c.font.colour = colour;
  Report(c, Change::Font);
}

void Form::SetBackground(Control& c, Rgb colour) {
  if (c.background == colour) return;
  c.background = colour;
  Report(c, Change::Background);
}

void Form::SetBounds(Control& c, int left, int top, int width, int height) {
  if (c.left == left && c.top == top && c.width == width && c.height == height) return;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  Report(c, Change::Geometry);
}

// Out-of-range cells are ignored. With 3 columns, column 1 of row 2 is index 2 * 3 + 1 = 7.
void Form::SetCell(Control& grid, int column, int row, std::string text) {
  if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return;
  std::string& cell = grid.cells[static_cast<std::size_t>(row * grid.columns + column)];
  if (cell == text) return;
  cell = std::move(text);
  if (observer_ != nullptr) observer_->CellChanged(grid, column, row);
}

// The maximum is at least 1 and the position is clamped into range, so (12, 0) is stored as 1 of
// 1.
void Form::SetProgress(Control& bar, int position, int maximum) {
  maximum = std::max(maximum, 1);
  position = std::clamp(position, 0, maximum);
  if (bar.position == position && bar.maximum == maximum) return;
  bar.position = position;
  bar.maximum = maximum;
  Report(bar, Change::Progress);
}

// Cells in the overlap of the old and new shapes keep their text, and the rest start empty: going
// from 3x4 to 2x5 keeps 2 rows by 4 columns. Reports follow in order: Geometry, then every cell,
// then Selection with onSelect if the selected row no longer exists.
void Form::SetGridShape(Control& grid, int rows, std::vector<int> columnWidths) {
  const int columns = static_cast<int>(columnWidths.size());
  if (grid.rows == rows && grid.columns == columns && grid.columnWidths == columnWidths) return;
  std::vector<std::string> cells(static_cast<std::size_t>(rows * columns));
  for (int r = 0; r < std::min(rows, grid.rows); ++r) {
    for (int c = 0; c < std::min(columns, grid.columns); ++c) {
      cells[static_cast<std::size_t>(r * columns + c)] = std::move(grid.cells[static_cast<std::size_t>(r * grid.columns + c)]);
    }
  }
  grid.cells = std::move(cells);
  grid.rows = rows;
  grid.columns = columns;
  grid.columnWidths = std::move(columnWidths);
  const bool lostSelection = grid.selectedRow >= rows;
  if (lostSelection) grid.selectedRow = 0;
  Report(grid, Change::Geometry);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (observer_ != nullptr) observer_->CellChanged(grid, c, r);
    }
  }
  if (lostSelection) {
    Report(grid, Change::Selection);
    if (grid.onSelect) grid.onSelect();
  }
}

// Any row outside 1..rows-1 becomes 0. With 5 rows, both 7 and 0 give 0.
void Form::SelectRow(Control& grid, int row) {
  if (!grid.selectsRows) return;
  if (row < 1 || row >= grid.rows) row = 0;
  if (grid.selectedRow == row) return;
  grid.selectedRow = row;
  Report(grid, Change::Selection);
  if (grid.onSelect) grid.onSelect();
}

void Form::SetRowHeight(Control& grid, int rowHeight) {
  if (grid.rowHeight == rowHeight) return;
  grid.rowHeight = rowHeight;
  Report(grid, Change::Geometry);
}

void Form::SetInterval(Control& timer, int ms) {
  if (timer.interval == ms) return;
  timer.interval = ms;
  Report(timer, Change::Timer);
}

void Form::SetPageIndex(Control& pageControl, int index) {
  if (pageControl.pageIndex == index) return;
  pageControl.pageIndex = index;
  Report(pageControl, Change::PageIndex);
}

// Reports on every call, with no check for equality.
void Form::ShowPicture(Control& image, const Picture& picture) {
  image.picture = picture;  // reuses the buffer: same size every time
  Report(image, Change::Picture);
}

// Draws straight into image.picture, then reports it once.
void Form::DrawOnImage(Control& image, const std::function<void(Canvas&)>& draw) {
  PictureCanvas canvas(image.picture);
  draw(canvas);
  Report(image, Change::Picture);
}

// A paint box reports Repaint only when it was clean, so repeated calls before Paint report once.
// Any other kind recurses into its children, so invalidating the window reaches every paint box.
void Form::Invalidate(Control& c) {
  if (c.kind == Kind::PaintBox) {
    if (!c.dirty) {
      c.dirty = true;
      Report(c, Change::Repaint);
    }
    return;
  }
  for (Control* child : c.children) Invalidate(*child);
}

bool Form::HasPendingPaint() const {
  for (const auto& c : controls_) {
    if (c->dirty) return true;
  }
  return false;
}

void Form::Paint(Control& paintBox, Canvas& canvas) {
  // Cleared before the handler runs, so an Invalidate from inside onPaint marks the box dirty
  // again.
  paintBox.dirty = false;
  if (paintBox.onPaint) paintBox.onPaint(canvas);
}

// A control counts as enabled only when it and every ancestor are enabled.
bool Form::EffectivelyEnabled(const Control& c) const {
  for (const Control* p = &c; p != nullptr; p = p->parent) {
    if (!p->enabled) return false;
  }
  return true;
}

// Returns the nearest Page among the ancestors, never the control itself.
Control* Form::PageOf(const Control& c) const {
  for (Control* p = c.parent; p != nullptr; p = p->parent) {
    if (p->kind == Kind::Page) return p;
  }
  return nullptr;
}

// Radios and check boxes run their handlers through SetChecked. Clicking a checked radio changes
// nothing.
void Form::Click(Control& c) {
  if (!EffectivelyEnabled(c)) return;
  switch (c.kind) {
    case Kind::Radio: SetChecked(c, true); break;
    case Kind::CheckBox: SetChecked(c, !c.checked); break;
    default:
      if (c.onClick) c.onClick();
      break;
  }
}

// With no focus, or with focus on a container, every key goes to onKeyDown. Otherwise only Enter
// matters: it clicks a focused button, or for an edit, radio or check box it clicks the first
// default control, in creation order, on the same page.
void Form::KeyDown(int key, Control* focused) {
  if (focused == nullptr || focused->kind == Kind::Window || focused->kind == Kind::PageControl ||
      focused->kind == Kind::Page) {
    if (onKeyDown) onKeyDown(key);
    return;
  }
  if (key != KeyEnter) return;
  if (focused->kind == Kind::Button || focused->kind == Kind::BitButton) {
    Click(*focused);
    return;
  }
  if (focused->kind != Kind::Edit && focused->kind != Kind::Radio && focused->kind != Kind::CheckBox) return;
  Control* page = PageOf(*focused);
  if (page == nullptr) return;
  for (const auto& c : controls_) {
    if (c->isDefault && PageOf(*c) == page) {
      Click(*c);
      return;
    }
  }
}

void Form::Tick(Control& timer) {
  // A disabled timer ignores ticks.
  if (timer.enabled && timer.onTimer) timer.onTimer();
}

namespace {

// Walks the tree depth first. A child with a negative tabOrder that is not a page is skipped
// together with its subtree. Pages sort as tabOrder 0, and the stable sort keeps creation order
// among equal keys. Group boxes and pages are walked through but never listed.
void VisitTabStops(Control& c, std::vector<Control*>& out) {
  if (c.tabOrder >= 0 && c.kind != Kind::GroupBox && c.kind != Kind::Page) out.push_back(&c);
  std::vector<Control*> next;
  for (Control* child : c.children) {
    if (child->tabOrder >= 0 || child->kind == Kind::Page) next.push_back(child);
  }
  std::stable_sort(next.begin(), next.end(), [](const Control* a, const Control* b) {
    return (a->kind == Kind::Page ? 0 : a->tabOrder) < (b->kind == Kind::Page ? 0 : b->tabOrder);
  });
  for (Control* child : next) VisitTabStops(*child, out);
}

}  // namespace

std::vector<Control*> Form::TabSequence() const {
  std::vector<Control*> out;
  VisitTabStops(*controls_.front(), out);
  return out;
}

}  // namespace polycryst::toolkit
