// QtWindow on a small form, through its real widgets, offscreen: the model decides,
// the widgets show what it decided, and no handler runs twice.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/form.hpp"
#include "toolkit/qt/qt_canvas.hpp"
#include "toolkit/qt/qt_window.hpp"

namespace polycryst::toolkit {
namespace {

// Runs the event loop for ms milliseconds, or until done() holds.
void Spin(int ms, const std::function<bool()>& done = nullptr) {
  // Events are processed in slices of at most 5 ms, and done is checked before each slice: a
  // condition already true returns at once, and a null done runs the full ms.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms && !(done && done())) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

Rgb At(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)), static_cast<std::uint8_t>(qBlue(p))};
}

// A window, a page control with two pages; on the first page three radios in a group
// box, a check box, an edit, a memo, a default button and another button, a paint box,
// an image and a label; a timer.
class QtWindowTest : public ::testing::Test {
 protected:
  // The model is built here, but no widgets exist until Window() is first called.
  QtWindowTest() {
    form.Window().text = "Small form";
    pages = &Add(Kind::PageControl, "Pages", nullptr, 0, 0, 0, 0);
    page1 = &Add(Kind::Page, "Page1", pages, 0, 0, 0, 0, " First ");
    page2 = &Add(Kind::Page, "Page2", pages, 0, 0, 0, 0, " Second ");
    group = &Add(Kind::GroupBox, "Group", page1, 10, 10, 200, 60, "Choice");
    for (int i = 0; i < 3; ++i) radios.push_back(&Add(Kind::Radio, "Radio" + std::to_string(i), group, 10 + 60 * i, 25, 55, 21, std::to_string(i)));
    // Radio0 starts checked, so a click on it tests a click that changes nothing.
    radios[0]->checked = true;
    check = &Add(Kind::CheckBox, "Check", page1, 10, 80, 20, 20);
    edit = &Add(Kind::Edit, "Edit", page1, 40, 80, 80, 25, "25");
    memo = &Add(Kind::Memo, "Memo", page1, 10, 200, 200, 80, "hello");
    ok = &Add(Kind::Button, "Ok", page1, 10, 120, 75, 25, "Start");
    // isDefault makes Ok the button that Enter presses from the edit and from a radio in
    // EnterIsRoutedByTheModel.
    ok->isDefault = true;
    other = &Add(Kind::Button, "Other", page1, 100, 120, 75, 25, "Other");
    paint = &Add(Kind::PaintBox, "Paint", page1, 250, 10, 40, 30);
    // Counts paints and records the canvas size; it draws a red outline filled with blue over the
    // whole canvas, and the paint-box test reads that back at the corners and the centre.
    paint->onPaint = [this](Canvas& c) {
      ++paints;
      paintedSize = QSize(c.Width(), c.Height());
      c.penColour = Rgb{255, 0, 0};
      c.brushColour = Rgb{0, 0, 255};
      c.Rectangle(0, 0, c.Width(), c.Height());
    };
    image = &Add(Kind::Image, "Image", page1, 250, 60, 20, 20);
    label = &Add(Kind::Label, "Label", page1, 250, 100, 30, 21, "X");
    timer = &Add(Kind::Timer, "Timer", nullptr, 0, 0, 0, 0);
    // The timer starts disabled with a 5 ms interval, so TimerTicksOnlyWhileEnabled sees it stay
    // silent until it is enabled.
    timer->interval = 5;
    timer->enabled = false;
    timer->onTimer = [this] { ++ticks; };
    // Keys that reach the form itself are recorded here, separately from button handlers.
    form.onKeyDown = [this](int key) { windowKeys.push_back(key); };
  }

  // Every control gets a 15-pixel font and an onClick that counts by name into clicks, so a test
  // can compare the whole map to see which handlers ran and how often.
  Control& Add(Kind kind, const std::string& name, Control* parent, int left, int top, int width, int height,
               const std::string& text = "") {
    Control c;
    c.kind = kind;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.text = text;
    c.font.height = 15;
    c.onClick = [this, name] { ++clicks[name]; };
    return form.Add(std::move(c), parent);
  }

  // Built on first use, so a test may add controls before.
  qt::QtWindow& Window() {
    // Show is followed by 50 ms of events so the window is laid out and painted before a test
    // reads its widgets.
    if (!window) {
      window = std::make_unique<qt::QtWindow>(form, designPage);
      window->Show();
      Spin(50);
    }
    return *window;
  }
  template <class W>
  W* Widget(const Control& c) {
    // qobject_cast gives null when the widget is not of class W; the expectation then reports
    // which control it was.
    auto* w = qobject_cast<W*>(Window().WidgetOf(c));
    EXPECT_NE(w, nullptr) << c.name;
    return w;
  }
  std::vector<bool> ModelRadios() const { return {radios[0]->checked, radios[1]->checked, radios[2]->checked}; }
  std::vector<bool> WidgetRadios() {
    std::vector<bool> result;
    for (Control* r : radios) result.push_back(Widget<QRadioButton>(*r)->isChecked());
    return result;
  }
  // Gives the target focus and sends only a key press carrying "\r" as its text; no release is
  // sent.
  void PressEnter(QWidget* target, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, "\r");
    QApplication::sendEvent(target, &press);
  }

  Form form;
  // The page area's design size handed to QtWindow; WindowIsSizedAroundThePageArea expects
  // PageSize to report exactly this size.
  Size designPage{400, 300};
  Control* pages = nullptr;
  Control* page1 = nullptr;
  Control* page2 = nullptr;
  Control* group = nullptr;
  std::vector<Control*> radios;
  Control* check = nullptr;
  Control* edit = nullptr;
  Control* memo = nullptr;
  Control* ok = nullptr;
  Control* other = nullptr;
  Control* paint = nullptr;
  Control* image = nullptr;
  Control* label = nullptr;
  Control* timer = nullptr;
  std::map<std::string, int> clicks;
  std::vector<int> windowKeys;
  int ticks = 0;
  int paints = 0;
  QSize paintedSize;
  // Declared after form, so it is destroyed before the form whose controls it shows.
  std::unique_ptr<qt::QtWindow> window;
};

TEST_F(QtWindowTest, ClickedRadioIsTheOnlyOneCheckedAndRunsItsHandlerOnce) {
  Widget<QRadioButton>(*radios[1])->click();
  EXPECT_EQ(ModelRadios(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(WidgetRadios(), (std::vector<bool>{false, true, false}));
  // Only Radio1's handler runs, and only once; Radio0, which lost its check, gets no call.
  EXPECT_EQ(clicks, (std::map<std::string, int>{{"Radio1", 1}}));
}

TEST_F(QtWindowTest, ClickOnTheCheckedRadioRunsNothingAndLeavesItChecked) {
  Widget<QRadioButton>(*radios[0])->click();
  EXPECT_EQ(ModelRadios(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(WidgetRadios(), (std::vector<bool>{true, false, false}));
  // A click on the radio that is already checked leaves all three as they were and runs no
  // handler.
  EXPECT_TRUE(clicks.empty());
}

TEST_F(QtWindowTest, RadioCheckedFromCodeShowsInTheWidgetsWithOneHandlerCall) {
  Window();
  // Checking Radio2 from code unchecks Radio0 in the widgets and calls only Radio2's handler.
  form.SetChecked(*radios[2], true);
  EXPECT_EQ(WidgetRadios(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(clicks, (std::map<std::string, int>{{"Radio2", 1}}));
}

TEST_F(QtWindowTest, CheckBoxRunsItsHandlerOncePerChangeByClickOrCode) {
  auto* box = Widget<QCheckBox>(*check);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool checked;
    int calls;
  };
  // The last step sets the state the box already has: the count stays at 3, so the handler runs
  // only on a change.
  const Step steps[] = {
      {"click", [&] { box->click(); }, true, 1},
      {"click again", [&] { box->click(); }, false, 2},
      {"from code", [&] { form.SetChecked(*check, true); }, true, 3},
      {"same state from code", [&] { form.SetChecked(*check, true); }, true, 3},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(check->checked, s.checked) << s.what;
    EXPECT_EQ(box->isChecked(), s.checked) << s.what;
    EXPECT_EQ(clicks["Check"], s.calls) << s.what;
  }
}

TEST_F(QtWindowTest, TypingReachesTheModelAndTheCursorStaysWhereItWas) {
  // Typed at the start: a mirror that set the text again would move the cursor to the
  // end, and the second key would land there.
  struct Case {
    Control* control;
    std::string expected;
  };
  // The cursor is put at the start and "x" then "y" are typed, so "25" becomes "xy25" and "hello"
  // becomes "xyhello".
  for (const Case& k : {Case{edit, "xy25"}, Case{memo, "xyhello"}}) {
    QWidget* w = Window().WidgetOf(*k.control);
    ASSERT_NE(w, nullptr);
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setCursorPosition(0);
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) text->moveCursor(QTextCursor::Start);
    for (const char* key : {"x", "y"}) {
      QKeyEvent press(QEvent::KeyPress, key[0] == 'x' ? Qt::Key_X : Qt::Key_Y, Qt::NoModifier, key);
      QApplication::sendEvent(w, &press);
    }
    EXPECT_EQ(k.control->text, k.expected) << k.control->name;
  }
}

TEST_F(QtWindowTest, EnterIsRoutedByTheModel) {
  struct Case {
    const char* what;
    const char* focus;  // "": the window itself
    bool defaultEnabled;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::map<std::string, int> clicks;
    std::vector<int> windowKeys;
  };
  // Return and keypad Enter alike press the default button from the edit or a radio; a disabled
  // default button gets nothing. A focused button presses itself, the window reports KeyEnter to
  // onKeyDown, the memo takes a new line, and Shift+Enter does nothing.
  const Case cases[] = {
      {"edit", "Edit", true, Qt::Key_Return, Qt::NoModifier, {{"Ok", 1}}, {}},
      {"edit, keypad Enter", "Edit", true, Qt::Key_Enter, Qt::KeypadModifier, {{"Ok", 1}}, {}},
      {"edit, default button disabled", "Edit", false, Qt::Key_Return, Qt::NoModifier, {}, {}},
      {"radio", "Radio1", true, Qt::Key_Return, Qt::NoModifier, {{"Ok", 1}}, {}},
      {"other button", "Other", true, Qt::Key_Return, Qt::NoModifier, {{"Other", 1}}, {}},
      {"window", "", true, Qt::Key_Return, Qt::NoModifier, {}, {KeyEnter}},
      {"memo: a new line", "Memo", true, Qt::Key_Return, Qt::NoModifier, {}, {}},
      {"edit, Shift+Enter", "Edit", true, Qt::Key_Return, Qt::ShiftModifier, {}, {}},
  };
  for (const Case& k : cases) {
    clicks.clear();
    windowKeys.clear();
    // Each case sets the default button's state again because an earlier case disables it.
    form.SetEnabled(*ok, k.defaultEnabled);
    Control* focused = form.Find(k.focus);
    // The "" of the window case finds no control, so the key goes to the top-level widget.
    QWidget* target = focused != nullptr ? Window().WidgetOf(*focused) : Window().TopLevel();
    const std::string memoBefore = memo->text;
    PressEnter(target, k.key, k.modifiers);
    EXPECT_EQ(clicks, k.clicks) << k.what;
    EXPECT_EQ(windowKeys, k.windowKeys) << k.what;
    // Only the memo case changes the memo, and it puts "\n" before the old text because the cursor
    // starts at the beginning.
    EXPECT_EQ(memo->text, focused == memo ? "\n" + memoBefore : memoBefore) << k.what;
  }
}

TEST_F(QtWindowTest, TimerTicksOnlyWhileEnabled) {
  Window();
  Spin(60);
  EXPECT_EQ(ticks, 0) << "disabled";
  form.SetEnabled(*timer, true);
  // With a 5 ms interval three ticks take only a few frames; the 2 s limit is there for a loaded
  // machine.
  Spin(2000, [this] { return ticks >= 3; });
  EXPECT_GE(ticks, 3) << "enabled";
  form.SetEnabled(*timer, false);
  const int before = ticks;
  Spin(60);
  EXPECT_EQ(ticks, before) << "disabled again";
}

TEST_F(QtWindowTest, FirstActivationRunsOnceAfterTheWindowIsShown) {
  int runs = 0;
  // A window of its own, not the fixture's, so the callback can be set before Show.
  qt::QtWindow w(form);
  w.SetFirstActivation([&] { ++runs; });
  Spin(30);
  EXPECT_EQ(runs, 0) << "not shown yet";
  w.Show();
  Spin(500, [&] { return runs > 0; });
  EXPECT_EQ(runs, 1);
  // Hiding, showing and activating the window again must not call the callback a second time.
  w.TopLevel()->hide();
  w.Show();
  w.TopLevel()->activateWindow();
  Spin(50);
  EXPECT_EQ(runs, 1) << "shown again";
}

TEST_F(QtWindowTest, WindowIsSizedAroundThePageArea) {
  qt::QtWindow& w = Window();
  auto* tabs = Widget<QTabWidget>(*pages);
  EXPECT_EQ(w.PageSize(*page1).width, designPage.width);
  EXPECT_EQ(w.PageSize(*page1).height, designPage.height);
  EXPECT_EQ(tabs->pos(), QPoint(0, 0));
  EXPECT_EQ(w.TopLevel()->size(), tabs->size()) << "the tab widget fills the window";
  // The window is placed at a fixed (100, 100).
  EXPECT_EQ(w.TopLevel()->pos(), QPoint(100, 100));
  EXPECT_EQ(w.TopLevel()->windowTitle(), "Small form");
  EXPECT_EQ(tabs->tabText(0), " First ") << "blanks are kept";
}

TEST_F(QtWindowTest, PageIndexFollowsBothWays) {
  auto* tabs = Widget<QTabWidget>(*pages);
  // Setting the tab bar's index directly stands in for a click on a tab; the model's pageIndex
  // must follow it.
  tabs->tabBar()->setCurrentIndex(1);  // as a click on the tab does
  EXPECT_EQ(pages->pageIndex, 1);
  form.SetPageIndex(*pages, 0);
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(QtWindowTest, WindowedControlsStayAboveLabelsImagesAndPaintBoxes) {
  // Each pair overlaps; the button and the edit come first in the form, yet stay on top.
  Control& button = Add(Kind::Button, "Under", page1, 300, 150, 60, 25, "B");
  Control& over = Add(Kind::Label, "OverButton", page1, 300, 150, 60, 25, "label");
  Control& pictureBelow = Add(Kind::Image, "Below", page1, 300, 200, 40, 40);
  Control& labelAbove = Add(Kind::Label, "Above", page1, 300, 200, 40, 21, "on the image");
  Control& entry = Add(Kind::Edit, "Entry", page1, 300, 250, 60, 25);
  Control& box = Add(Kind::PaintBox, "Box", page1, 300, 250, 60, 25);
  QWidget* page = Window().WidgetOf(*page1);
  struct Case {
    QPoint at;
    Control* top;
  };
  // Each point lies in both controls of a pair: button and label, image and label, edit and paint
  // box. The expected top control is the button, the label and the edit.
  for (const Case& k : {Case{{310, 160}, &button}, Case{{310, 205}, &labelAbove}, Case{{310, 260}, &entry}}) {
    QWidget* hit = page->childAt(k.at);
    while (hit != nullptr && Window().ControlOf(hit) == nullptr) hit = hit->parentWidget();
    EXPECT_EQ(hit, Window().WidgetOf(*k.top)) << k.top->name;
  }
  (void)over;
  (void)pictureBelow;
  (void)box;
}

TEST_F(QtWindowTest, ImageShowsItsPictureUnscaled) {
  // 12 bytes a row can be wrapped as they are; 15 cannot, and are copied.
  for (const Size size : {Size{4, 3}, Size{5, 3}}) {
    Picture picture(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        // Colours change with x and y, so a shifted or flipped copy would not match; the largest
        // values, 40 * 4 and 70 * 2, fit in a byte.
        picture.SetPixel(x, y, {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(70 * y), 200});
      }
    }
    form.ShowPicture(*image, picture);
    // grab renders the widget; only the picture's own size at the top-left is compared, since the
    // image is shown unscaled.
    const QImage shown = Window().WidgetOf(*image)->grab().toImage();
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        ASSERT_EQ(At(shown, x, y), picture.Pixel(x, y)) << size.width << " wide, (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(QtWindowTest, PaintBoxPaintsOnItsWidgetOnceForManyRequests) {
  QWidget* box = Window().WidgetOf(*paint);
  const QImage shown = box->grab().toImage();
  // The canvas gets the paint box's layout size, 40 x 30, and (39, 29) is its last pixel.
  EXPECT_EQ(paintedSize, QSize(40, 30));
  EXPECT_EQ(At(shown, 0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(shown, 39, 29), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(shown, 20, 15), (Rgb{0, 0, 255}));

  Spin(50);
  paints = 0;
  for (int i = 0; i < 3; ++i) {
    form.Invalidate(*page1);
    paint->dirty = false;  // asked again as if painted meanwhile: three reports
  }
  Spin(500, [this] { return paints > 0; });
  Spin(30);
  // Three invalidations in a row, with dirty cleared between them, still lead to just one paint.
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(paint->dirty);
}

// A run asks for a repaint every millisecond; the screen gets one a frame, and the last
// request is never lost.
TEST_F(QtWindowTest, RepaintsComeAtMostOnceAFrameAndTheLastIsPainted) {
  Window();
  Spin(50);
  paints = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 160) {
    form.Invalidate(*page1);
    paint->dirty = false;
    Spin(1);
  }
  EXPECT_GE(paints, 3);
  // At most one paint in each 16 ms frame: 160 ms allows 10, and 2 more leave room for timing
  // slack.
  EXPECT_LE(paints, 160 / 16 + 2);
  Spin(50);
  paints = 0;
  // After a quiet spell a single invalidation gives exactly one paint, so the last request is not
  // dropped.
  form.Invalidate(*page1);
  Spin(500, [this] { return paints > 0; });
  EXPECT_EQ(paints, 1);
}

TEST_F(QtWindowTest, ChangesFromCodeShowInTheWidgets) {
  Control cells;
  cells.kind = Kind::StringGrid;
  cells.name = "Grid";
  cells.width = 200;
  cells.height = 100;
  cells.rows = 3;
  cells.columns = 2;
  // A grid of 3 rows and 2 columns, added to the second page, to check cells after Window() is
  // built.
  Control& grid = form.Add(std::move(cells), page2);
  Control& bar = Add(Kind::ProgressBar, "Progress", page2, 10, 120, 200, 20);
  Window();

  form.SetText(*label, "a much longer caption than the layout had room for");
  form.SetText(*ok, "Go");
  form.SetText(*check, "Show theory");
  form.SetText(*edit, "31");
  form.SetText(*memo, "one\ntwo");
  form.SetText(*group, "Other choice");
  form.SetText(*page2, " Renamed ");
  // SetCell takes the column and then the row, so column 1 and row 2 appear as item(2, 1) in the
  // table.
  form.SetCell(grid, 1, 2, "cell");
  form.SetProgress(bar, 37, 140);
  form.SetEnabled(*other, false);
  form.SetVisible(*check, false);

  auto* shownLabel = Widget<QLabel>(*label);
  EXPECT_EQ(shownLabel->text().toStdString(), label->text);
  // The label grows to the width of its new text instead of keeping its layout width of 30.
  EXPECT_GE(shownLabel->width(), QFontMetrics(shownLabel->font()).horizontalAdvance(shownLabel->text()))
      << "a label grows with its text";
  EXPECT_EQ(Widget<QPushButton>(*ok)->text(), "Go");
  EXPECT_EQ(Widget<QCheckBox>(*check)->text(), "Show theory");
  EXPECT_EQ(Widget<QLineEdit>(*edit)->text(), "31");
  EXPECT_EQ(Widget<QPlainTextEdit>(*memo)->toPlainText(), "one\ntwo");
  EXPECT_EQ(Window().WidgetOf(*group)->property("title").toString(), "Other choice");
  EXPECT_EQ(Widget<QTabWidget>(*pages)->tabText(1), " Renamed ");
  EXPECT_EQ(Widget<QTableWidget>(grid)->item(2, 1)->text(), "cell");
  EXPECT_EQ(Widget<QProgressBar>(bar)->value(), 37);
  EXPECT_EQ(Widget<QProgressBar>(bar)->maximum(), 140);
  EXPECT_FALSE(Window().WidgetOf(*other)->isEnabled());
  EXPECT_TRUE(Window().WidgetOf(*check)->isHidden());
  EXPECT_TRUE(clicks.empty()) << "mirroring runs no handler";
}

// A grid that selects rows: a click on a row chooses it in the model, the fixed row is
// never chosen, and a row chosen from code shows as chosen.
TEST_F(QtWindowTest, AGridRowIsChosenByAClickOrFromCode) {
  Control cells;
  cells.kind = Kind::StringGrid;
  cells.name = "Grid";
  cells.width = 200;
  cells.height = 100;
  cells.rows = 3;
  cells.columns = 2;
  // rows * columns = 6 cells; rowHeight fixes where each row lies, so a click can land on a chosen
  // row.
  cells.cells.resize(6);
  cells.rowHeight = 20;
  cells.selectsRows = true;
  Control& grid = form.Add(std::move(cells), page1);
  int chosen = 0;
  grid.onSelect = [&] { ++chosen; };
  auto* table = Widget<QTableWidget>(grid);
  const auto clickRow = [&](int row) {
    // A press and a release at the centre of a row's second cell, sent to the viewport with
    // matching global coordinates, act as a mouse click.
    const QPointF at = table->visualRect(table->model()->index(row, 1)).center();
    const QPointF global = table->viewport()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(table->viewport(), &event);
    }
  };
  clickRow(2);
  EXPECT_EQ(grid.selectedRow, 2);
  clickRow(0);
  // A click on row 0, the fixed row, leaves the choice on row 2 and runs no handler.
  EXPECT_EQ(grid.selectedRow, 2) << "the fixed row";
  EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 2);
  form.SelectRow(grid, 1);
  EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 1);
  // Two calls, one for the click on row 2 and one for SelectRow from code.
  EXPECT_EQ(chosen, 2);
}

// A wrapped label keeps its layout size while its text fits, and otherwise grows: to
// the right for a word wider than it, downwards for every line.
TEST_F(QtWindowTest, WordWrappedLabelGrowsOnlyToShowItsText) {
  // wordWrap is set before Window() builds the widget, so the label is made as a wrapped one.
  label->wordWrap = true;
  Window();
  auto* shown = Widget<QLabel>(*label);
  EXPECT_EQ(shown->size(), QSize(30, 21));
  form.SetText(*label, "a much longer caption than the layout had room for");
  const QFontMetrics metrics(shown->font());
  // The width grows only as far as the widest word, "caption", and the height grows to fit every
  // line.
  EXPECT_EQ(shown->width(), metrics.horizontalAdvance("caption"));
  EXPECT_GE(shown->height(), 6 * metrics.height());
  EXPECT_EQ(shown->height(), shown->heightForWidth(shown->width()));
  // Growing keeps the label at its layout position.
  EXPECT_EQ(shown->pos(), QPoint(250, 100));
}

// Answers the next modal dialog with answer once it is up.
void AnswerDialog(const std::function<void(QWidget*)>& answer) {
  // The dialog call runs its own event loop and returns only once the dialog is answered, so this
  // poll must be set up beforehand; it stops and deletes itself at the first modal dialog it
  // finds.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      answer(dialog);
      if (dialog->isVisible()) dialog->close();  // a failed check must not leave the test waiting
    }
  });
  poll->start(5);
}

TEST_F(QtWindowTest, MessageBoxHasOneOkButtonAndNoIcon) {
  QString title;
  // Icon and button count start at values the box should not give, so passing checks must come
  // from the box itself.
  QMessageBox::Icon icon = QMessageBox::Critical;
  qsizetype buttons = 0;
  AnswerDialog([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    icon = box->icon();
    buttons = box->buttons().size();
    box->button(QMessageBox::Ok)->click();
  });
  Window().MessageBox("Run finished", "Polycryst");
  EXPECT_EQ(title, "Polycryst");
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttons, 1);
}

TEST_F(QtWindowTest, InputBoxGivesTheEditedTextOnOkAndTheDefaultOnCancel) {
  struct Case {
    bool accept;
    std::string expected;
  };
  for (const Case& k : {Case{true, "0.75"}, Case{false, "0.5"}}) {
    QString prompt;
    AnswerDialog([&](QWidget* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      ASSERT_NE(input, nullptr);
      prompt = input->labelText();
      input->setTextValue("0.75");
      if (k.accept) {
        input->accept();
      } else {
        input->reject();
      }
    });
    // Cancel returns the default "0.5" even though the dialog's text was changed to "0.75".
    EXPECT_EQ(Window().InputBox("Fit limit", "New limit:", "0.5"), k.expected) << k.accept;
    EXPECT_EQ(prompt, "New limit:");
  }
}

// The chosen file gets the bytes whole; Cancel writes nothing; a folder that cannot
// take the file is said in a message, and the old file stays.
TEST_F(QtWindowTest, SaveFileWritesWhereTheUserChose) {
  // A folder named after the process id, emptied first, so leftovers from an earlier run do not
  // affect what is read back.
  const QString dir = QDir::temp().filePath(QString("polycryst-save-%1").arg(QCoreApplication::applicationPid()));
  QDir(dir).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString path = dir + "/table.tsv";
  struct Case {
    bool accept;
    QString target;
    bool saved;
    bool message;
  };
  // Three cases: save to the chosen path, Cancel, and a path inside a folder that was never made,
  // which fails and shows a message.
  for (const Case& k : {Case{true, path, true, false}, Case{false, path, false, false},
                        Case{true, dir + "/missing/table.tsv", false, true}}) {
    AnswerDialog([&](QWidget* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      if (!k.accept) {
        files->reject();
        return;
      }
      files->selectFile(k.target);
      // The message that follows a failed save is answered once it is up.
      if (k.message) AnswerDialog([](QWidget* box) { EXPECT_NE(qobject_cast<QMessageBox*>(box), nullptr); });
      static_cast<QDialog*>(files)->accept();
    });
    // The bytes contain a NUL, 7 in all, so the file must hold more than a C string; the Cancel
    // case passes other bytes, so any write it made would show in the final read.
    const std::string bytes = k.accept ? std::string("a\tb\n\0z", 7) : "cancelled";
    EXPECT_EQ(Window().SaveFile("table.tsv", "text/tab-separated-values", bytes), k.saved);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // After all three cases the file still holds the first save's bytes: neither Cancel nor the
  // failed save changed it.
  EXPECT_EQ(file.readAll().toStdString(), std::string("a\tb\n\0z", 7));
  QDir(dir).removeRecursively();
}

}  // namespace
}  // namespace polycryst::toolkit
