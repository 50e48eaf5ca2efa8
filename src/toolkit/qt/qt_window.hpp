#pragma once
// The Qt 6 display of a Form: one widget per control, every reported change mirrored
// into its widget, and the user's actions fed back into the model, which decides
// everything (radio groups, default buttons, which handler runs).

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "toolkit/form.hpp"

class QEvent;
class QGroupBox;
class QObject;
class QRect;
class QTabWidget;
class QTimer;
class QWidget;

namespace polycryst::toolkit::qt {

// Where the style puts a group box's caption, in the box's coordinates.
QRect GroupBoxTitle(const QGroupBox& box);

class QtWindow final : public Host, public Observer {
 public:
  // Builds the widgets and becomes the form's observer. The window is sized so that a
  // page of the page control is designPageSize, and stays hidden until Show.
  explicit QtWindow(Form& form, Size designPageSize = {1230, 594});
  ~QtWindow() override;
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  QWidget* TopLevel() const { return top_.get(); }
  // nullptr for a timer, which has no widget, and for controls of another form.
  QWidget* WidgetOf(const Control& control) const;
  Control* ControlOf(QWidget* widget) const;

  // Runs callback once, soon after the window is first shown or activated, whichever
  // comes first: a window manager may never activate it (none under Xvfb or offscreen).
  void SetFirstActivation(std::function<void()> callback);
  void Show();

  void ControlChanged(Control& control, Change change) override;
  void CellChanged(Control& grid, int column, int row) override;

  void MessageBox(std::string_view text, std::string_view caption) override;
  std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) override;
  bool SaveFile(std::string_view suggestedName, std::string_view mimeType, std::string_view bytes) override;
  Size ForegroundWindowSize() override;
  void RequestPageSize(Control& page, Size size) override;
  Size PageSize(const Control& page) override;
  void CloseWindow() override;

 private:
  class Hook;

  void Create(Control& control);
  void Connect(Control& control, QWidget* widget);
  void Mirror(Control& control, Change change);
  void MirrorText(const Control& control, QWidget* widget, QTabWidget* tabs);
  void ApplyColours(const Control& control, QWidget* widget);
  void ApplyGeometry(const Control& control, QWidget* widget);
  void ApplyTimer(const Control& control);
  void ApplyTabOrder();
  void FitWindow(Size designPageSize);
  bool FilterEvent(QObject* watched, QEvent* event);
  Control* FocusedControl() const;
  void ScheduleFirstActivation();
  void RequestFrame(const Control& control);
  void PaintFrame();

  Form& form_;
  std::unique_ptr<QWidget> top_;
  // The receiver of every connection: deleted first, so no handler reaches a
  // half-destroyed window.
  std::unique_ptr<Hook> hook_;
  std::unordered_map<const Control*, QWidget*> widgets_;
  std::unordered_map<const QWidget*, Control*> controls_;
  std::unordered_map<const Control*, QTimer*> timers_;
  std::function<void()> firstActivation_;
  // Pictures and paint boxes are repainted at most once a frame: a run's timer changes
  // them every millisecond, far faster than a screen shows.
  QTimer* frame_ = nullptr;  // owned by hook_
  std::vector<const Control*> framePending_;
  // A control of the window below its page control keeps its distance from the pages'
  // bottom: it moves by what the tabs and frame add to the page control's design height.
  int belowPagesShift_ = 0;
  bool shown_ = false;          // the first show or activation has come
  bool activationRan_ = false;
};

}  // namespace polycryst::toolkit::qt
