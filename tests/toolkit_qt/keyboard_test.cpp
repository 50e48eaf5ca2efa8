// The real window without a mouse: Tab visits each page's controls in the layout's
// order, Space and Enter work the focused control, the arrow keys change the page, and
// a screen reader gets a name for every control it can reach.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "real_window.hpp"
#include "support/controls.hpp"

namespace polycryst {
namespace {

using namespace testing::named;

struct KeyboardWindow : testing::RealWindow {
  KeyboardWindow() {
    QWidget* top = window.TopLevel();
    QApplication::setActiveWindow(top);
    top->activateWindow();
    QApplication::processEvents();
  }

  QWidget* Focus() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : window.TopLevel()->focusWidget();
  }

  // The control owning the focus widget; the tab bar stands for the page control.
  std::string FocusName() const {
    for (QWidget* w = Focus(); w != nullptr; w = w->parentWidget()) {
      if (toolkit::Control* c = window.ControlOf(w)) return c->name;
    }
    return "(none)";
  }

  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = Focus();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(Focus(), &up);
    QApplication::processEvents();
  }

  // The names Tab visits from the page tabs until it is back there.
  std::vector<std::string> TabCycle() {
    window.WidgetOf(form.Control(Pages))->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
      Press(Qt::Key_Tab);
      const std::string name = FocusName();
      if (name == Pages) break;
      names.push_back(name);
    }
    return names;
  }
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// After each page's controls Tab reaches the row of save actions under the pages.
TEST(Keyboard, TabVisitsEachPageInTheLayoutsOrder) {
  KeyboardWindow w;
  const std::vector<std::string> saveRow{"SaveSeries", "SaveSummary", "SavePicture", "SavePlots"};
  ASSERT_TRUE(w.form.Activated());
  // At start-up "Halt/Resume" and the height entry are disabled: Tab passes them by.
  EXPECT_EQ(w.TabCycle(), Join({Names({NucleiEntry, Start, ClearGraph}), Names(SlotRadios),
                                Names({ClearOne, PlateOff, PlateOn, Spherulites, Cylindrites, Exit, ClearAll, Field500,
                                       Field1000, Field2000, Quit}),
                                saveRow}));

  // Cylindrites enable the height entry, which Tab then reaches after its radios.
  w.form.Form().Click(w.form.Control(Cylindrites));
  const auto withHeight = w.TabCycle();
  const auto at = std::find(withHeight.begin(), withHeight.end(), Cylindrites);
  ASSERT_NE(at, withHeight.end());
  EXPECT_EQ(*(at + 1), HeightEntry);

  // The check boxes of empty slots are disabled.
  w.form.Form().SetPageIndex(w.form.Control(Pages), 1);
  EXPECT_EQ(w.TabCycle(), Join({Names({SummaryTable, FitLimitEntry, ChangeFitLimit, TimeSpanUp, TimeSpanDown,
                                       RateSpanUp, RateSpanDown, XSpanUp, XSpanDown}),
                                saveRow}));

  // The lab's conditions are a memo that Tab leaves; the height entry waits for cylindrites.
  w.form.Form().SetPageIndex(w.form.Control(Pages), 2);
  EXPECT_EQ(w.TabCycle(), Join({{"LabRuns", "LabAddSpherulite", "LabAddCylindrite", "LabAddSporadic", "LabAddN",
                                 "LabAddField", "LabAdd", "LabStudent", "LabNotes", "LabRepeats", "LabSeed",
                                 "LabFitFrom", "LabFitLimit", "LabTheory", "LabStart", "LabTable", "LabPlotAvrami",
                                 "LabPlotHalfTime", "LabPlotExponents", "LabSaveReport", "LabSaveStats",
                                 "LabSaveRuns", "LabSavePlots"},
                                saveRow}));

  w.form.Form().SetPageIndex(w.form.Control(Pages), 3);
  EXPECT_EQ(w.TabCycle(), Join({Names({HelpFirstPart, HelpSecondPart}), saveRow}));  // a memo lets Tab go on
}

TEST(Keyboard, KeysAloneRunTheWindow) {
  KeyboardWindow w;
  auto& tabs = *static_cast<QTabWidget*>(w.window.WidgetOf(w.form.Control(Pages)));
  tabs.setFocus(Qt::TabFocusReason);
  w.Press(Qt::Key_Right);  // the tabs: the next page
  EXPECT_EQ(w.form.Control(Pages).pageIndex, 1);
  w.Press(Qt::Key_Left);
  EXPECT_EQ(w.form.Control(Pages).pageIndex, 0);

  // Space on a radio checks it through the model, which unchecks its siblings.
  w.window.WidgetOf(w.form.Control(Field500))->setFocus(Qt::TabFocusReason);
  w.Press(Qt::Key_Space);
  EXPECT_TRUE(w.form.Control(Field500).checked);
  EXPECT_FALSE(w.form.Control(Field1000).checked);

  // Enter in the entry starts a run, as the Start button's Enter would; Space on the
  // focused "Halt/Resume" halts it, on "Quit" ends it.
  w.window.WidgetOf(w.form.Control(NucleiEntry))->setFocus(Qt::TabFocusReason);
  w.Press(Qt::Key_Return);
  EXPECT_TRUE(w.form.Control(StepTimer).enabled);
  // A few steps, however busy the machine: a run halted before its first step and quit
  // keeps nothing.
  QElapsedTimer waited;
  waited.start();
  while (w.form.Store().StepIndex < 3 && waited.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  ASSERT_GE(w.form.Store().StepIndex, 3);
  for (const std::string_view button : {HaltResume, Quit}) {
    w.window.WidgetOf(w.form.Control(button))->setFocus(Qt::TabFocusReason);
    w.Press(Qt::Key_Space);
  }
  EXPECT_FALSE(w.form.Control(StepTimer).enabled);
  EXPECT_EQ(w.form.Store().SlotNuclei[1], 25);

  // The run's check box on the Analysis page comes after the table, and takes Space.
  w.form.Form().SetPageIndex(w.form.Control(Pages), 1);
  QApplication::processEvents();
  w.window.WidgetOf(w.form.Control(SummaryTable))->setFocus(Qt::TabFocusReason);
  w.Press(Qt::Key_Tab);
  EXPECT_EQ(w.FocusName(), SlotCheck(1));
  const bool shown = w.form.Control(SlotCheck(1)).checked;
  w.Press(Qt::Key_Space);
  EXPECT_NE(w.form.Control(SlotCheck(1)).checked, shown);
  EXPECT_EQ(w.form.Store().SlotShown[1] != 0, !shown);
}

TEST(Keyboard, EveryReachableControlHasAName) {
  KeyboardWindow w;
  const auto name = [&](std::string_view control) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.window.WidgetOf(w.form.Control(control)));
    return a != nullptr ? a->text(QAccessible::Name).toStdString() : std::string("(no interface)");
  };
  struct Expected {
    std::string_view control;
    const char* name;
  };
  for (const Expected e :
       {Expected{Start, "Start"}, {NucleiEntry, "Number of nuclei"}, {SlotRadio(1), "Slot 1"}, {SlotRadio(8), "Slot 8"},
        {SlotCheck(8), "Show slot 8"}, {Field2000, "2000x2000"}, {ClearAll, "Clear all"},
        {TimeSpanUp, "Longer time axis"}, {SummaryTable, "Summary table"}}) {
    EXPECT_EQ(name(e.control), e.name);
  }
  for (const toolkit::Control* c : w.form.Form().TabSequence()) {
    if (c->kind == toolkit::Kind::PageControl) continue;  // its tabs carry the page captions
    EXPECT_FALSE(name(c->name).empty()) << c->name;
  }
}

}  // namespace
}  // namespace polycryst
