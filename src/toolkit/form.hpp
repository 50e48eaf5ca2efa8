#pragma once
// The control model: the single source of the window's state. A display backend builds
// its widgets from it, mirrors every change it reports, and feeds user actions back in
// through Click, SetText (typing), SetPageIndex (a tab chosen), SelectRow, KeyDown, Paint
// and Tick.
//
// The behaviours the program relies on live here, once:
// - checking a radio, by a click or from code, unchecks its siblings (the radios of the
//   same parent) and runs its click handler, only when it was not checked already;
// - a check box whose state changes, by a click or from code, runs its click handler once;
// - a repaint request only marks a surface; marked surfaces are painted later, once.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/canvas.hpp"
#include "toolkit/font.hpp"
#include "toolkit/picture.hpp"

namespace polycryst::toolkit {

enum class Kind {
  Window,
  PageControl,
  Page,
  Label,
  Button,
  BitButton,
  Radio,
  CheckBox,
  Edit,
  GroupBox,
  Image,
  PaintBox,
  StringGrid,
  Memo,
  Timer,
  ProgressBar,  // how far a long task has come: position of maximum
};

using Handler = std::function<void()>;
using PaintHandler = std::function<void(Canvas&)>;
using KeyHandler = std::function<void(int key)>;

inline constexpr int KeyEnter = 13;

struct Control {
  Kind kind = Kind::Label;
  std::string name;
  Control* parent = nullptr;
  int left = 0, top = 0, width = 0, height = 0;
  std::string text;  // caption, entry text, memo lines joined by '\n'
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  bool wordWrap = false;
  bool isDefault = false;  // the default button of its page, clicked by Enter
  std::string accessibleName;  // for assistive tools, where the caption alone does not say it
  int tabOrder = -1;           // place among its parent's tab stops; -1: Tab passes it by
  Font font;
  std::optional<Rgb> background;  // none: the parent's colour

  // String grid: rows x columns of texts, row 0 fixed.
  int columns = 0, rows = 0;
  int rowHeight = 0;
  std::vector<int> columnWidths;
  std::vector<std::string> cells;  // row-major
  bool selectsRows = false;  // a click or the arrow keys choose a row (one at a time)
  int selectedRow = 0;       // the row chosen, 1 .. rows - 1; 0: none

  Picture picture;      // image: what it shows
  int interval = 0;     // timer: milliseconds
  int pageIndex = 0;    // page control: the page shown
  int position = 0;     // progress bar: 0..maximum done
  int maximum = 100;
  bool dirty = false;   // paint box: a repaint is pending

  Handler onClick;
  PaintHandler onPaint;
  Handler onTimer;
  Handler onSelect;  // grid: another row was chosen

  std::vector<Control*> children;

  const std::string& Cell(int column, int row) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
};

// What a backend is told after the model changed a control. A grid's cells are told
// one at a time (Observer::CellChanged), so that a backend touches only that cell.
enum class Change {
  Text, Enabled, Visible, Checked, Font, Background, Geometry, Picture, Repaint, PageIndex, Timer, Progress,
  Selection
};

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void ControlChanged(Control& control, Change change) = 0;
  virtual void CellChanged(Control& grid, int column, int row) = 0;
};

class Form;

// Tells an observer the whole state of every control, as the changes it would have
// been told had it watched from the start: a backend mirrors the model at its creation
// this way, through the same path as every later change.
void ReplayState(const Form& form, Observer& observer);

class Form {
 public:
  Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds a control under its parent (nullptr for the window itself) and returns it;
  // controls keep their address for the life of the form.
  Control& Add(Control control, Control* parent);
  Control& Window() { return *controls_.front(); }
  Control* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  void SetObserver(Observer* observer) { observer_ = observer; }

  // Changes from the program. Each reports to the observer only when something changed.
  void SetText(Control& c, std::string text);
  void SetEnabled(Control& c, bool enabled);
  void SetVisible(Control& c, bool visible);
  void SetChecked(Control& c, bool checked);
  void SetFontColour(Control& c, Rgb colour);
  void SetBackground(Control& c, Rgb colour);
  void SetBounds(Control& c, int left, int top, int width, int height);
  void SetCell(Control& grid, int column, int row, std::string text);
  void SetRowHeight(Control& grid, int rowHeight);
  // A grid of other rows and columns: the cells that stay keep their texts, new ones are
  // empty; the column widths are the given ones.
  void SetGridShape(Control& grid, int rows, std::vector<int> columnWidths);
  void SetInterval(Control& timer, int ms);
  void SetPageIndex(Control& pageControl, int index);  // also what a chosen tab does
  // A progress bar's position out of its maximum (at least 1), the position kept within 0..maximum.
  void SetProgress(Control& bar, int position, int maximum);
  // Chooses a row of a grid that selects rows (also what a click on it does) and runs its
  // select handler when the row is another; a row outside 1 .. rows - 1 means none.
  void SelectRow(Control& grid, int row);

  // The image shows a copy of the picture from now on.
  void ShowPicture(Control& image, const Picture& picture);
  // Draws into the image's own picture, then reports it changed.
  void DrawOnImage(Control& image, const std::function<void(Canvas&)>& draw);

  // Marks a paint box, or every paint box below a control, for painting.
  void Invalidate(Control& c);
  bool HasPendingPaint() const;
  // Runs the paint handler of one surface and clears its mark.
  void Paint(Control& paintBox, Canvas& canvas);

  // User actions. A click on a disabled control (or one below a disabled parent) does nothing.
  void Click(Control& c);
  // A key pressed. focused is the control with the keyboard focus, nullptr when the
  // window itself has it. Enter on a focused push button clicks it; on an entry, radio
  // or check box it clicks its page's default button when that is enabled; with the
  // window focused the key goes to the window's key handler.
  void KeyDown(int key, Control* focused);
  // A timer tick: runs the timer's handler if the timer is enabled.
  void Tick(Control& timer);

  // Where the Tab key goes: the controls with a tab order, depth first, each parent's
  // by their order, the pages of a page control in theirs; a group box or a page is
  // passed through to its own controls. Hidden or disabled ones are included: the
  // backend skips them as the key is pressed.
  std::vector<Control*> TabSequence() const;

  bool EffectivelyEnabled(const Control& c) const;
  Control* PageOf(const Control& c) const;

  KeyHandler onKeyDown;

 private:
  void Report(Control& c, Change change);
  std::vector<std::unique_ptr<Control>> controls_;
  Observer* observer_ = nullptr;
};

// The modal dialogs.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message with one OK button and no icon.
  virtual void MessageBox(std::string_view text, std::string_view caption) = 0;
  // The edited text on OK, defaultText on Cancel.
  virtual std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) = 0;
  // A file the user saves: a desktop asks where (suggestedName first) and writes it, a
  // page downloads it. False when the user cancelled, or writing failed (the backend has
  // said why).
  virtual bool SaveFile(std::string_view suggestedName, std::string_view mimeType, std::string_view bytes) = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

// What the window needs of the platform besides its controls.
class Host : public Dialogs {
 public:
  // The outer size of the window in front (the main window, at its first activation).
  virtual Size ForegroundWindowSize() = 0;
  // Asks for a page size; the page control's layout decides the result.
  virtual void RequestPageSize(Control& page, Size size) = 0;
  virtual Size PageSize(const Control& page) = 0;
  // Closes the main window, which ends the program.
  virtual void CloseWindow() = 0;
};

}  // namespace polycryst::toolkit
