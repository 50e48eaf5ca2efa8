// Random user actions on the real window, offscreen: clicks on whatever button is enabled
// and visible, typing into the entries, Enter, page changes, the timer running between
// them, every dialog answered with random text or Cancel. After each action the window
// must keep its rules, and every widget must show its control's state. CI runs it under
// the address sanitizer too.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "real_window.hpp"
#include "support/controls.hpp"
#include "support/window_rules.hpp"

namespace polycryst {
namespace {

using toolkit::Control;
using toolkit::Kind;
using namespace testing::named;

void ProcessFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  } while (clock.elapsed() < ms);
}

// Answers each modal dialog soon after it opens: a message box with OK, the input box
// with one of a few answers or with Cancel, a save dialog with Cancel.
class DialogAnswers {
 public:
  explicit DialogAnswers(std::mt19937& rng) : rng_(rng) {
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }
  std::vector<std::string>& Log() { return log_; }

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* input = qobject_cast<QInputDialog*>(modal)) {
      static const char* const answers[] = {"1", "2", "3", "5", "8", "0", "9", "-1", " 4 ", "x", "", "0x2"};
      if (rng_() % 5 == 0) {
        log_.push_back("input box: Cancel");
        input->reject();
      } else {
        const char* answer = answers[rng_() % std::size(answers)];
        log_.push_back(std::string("input box: \"") + answer + "\"");
        input->setTextValue(QString::fromUtf8(answer));
        input->accept();
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      log_.push_back("message \"" + box->text().toStdString() + "\": OK");
      box->accept();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      log_.push_back("save \"" + files->selectedFiles().value(0).toStdString() + "\": Cancel");
      files->reject();
    }
  }

  std::mt19937& rng_;
  QTimer timer_;
  std::vector<std::string> log_;
};

struct RealWindow : testing::RealWindow {
  // The enabled, visible buttons a user could click. Never Exit, which closes the window,
  // nor the two large fields or a lab, whose runs would take most of the test's time.
  std::vector<std::pair<const Control*, QAbstractButton*>> Buttons() {
    std::vector<std::pair<const Control*, QAbstractButton*>> out;
    for (const auto& c : form.Form().Controls()) {
      if (c->name == Exit || c->name == Field1000 || c->name == Field2000 || c->name == LabStart) continue;
      auto* button = qobject_cast<QAbstractButton*>(window.WidgetOf(*c));
      if (button != nullptr && button->isEnabled() && button->isVisible()) out.emplace_back(c.get(), button);
    }
    return out;
  }

  // A widget that does not show its control's state, or an empty text.
  std::string MirrorFault() {
    for (const auto& c : form.Form().Controls()) {
      const QWidget* widget = window.WidgetOf(*c);
      if (widget == nullptr || c->kind == Kind::Window || c->kind == Kind::Page) continue;
      if (widget->testAttribute(Qt::WA_ForceDisabled) == c->enabled) {
        return c->name + (c->enabled ? " is enabled but its widget is not" : " is disabled but its widget is not");
      }
      if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
          button != nullptr && (c->kind == Kind::Radio || c->kind == Kind::CheckBox) &&
          button->isChecked() != c->checked) {
        return c->name + " widget checked " + (button->isChecked() ? "on" : "off");
      }
      if (const auto* edit = qobject_cast<const QLineEdit*>(widget);
          edit != nullptr && edit->text().toStdString() != c->text) {
        return c->name + " shows \"" + edit->text().toStdString() + "\" for \"" + c->text + "\"";
      }
    }
    return "";
  }
};

void TypeInto(QLineEdit* edit, const std::string& text) {
  edit->setFocus();
  const auto key = [edit](int k, const QString& t = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, t);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, t);
    QApplication::sendEvent(edit, &release);
  };
  key(Qt::Key_End);
  for (qsizetype i = edit->text().size(); i > 0; --i) key(Qt::Key_Backspace);
  for (char ch : text) key(ch == ' ' ? Qt::Key_Space : Qt::Key_unknown, QString(QChar(ch)));
}

struct Outcome {
  std::optional<std::size_t> failedAt;
  std::string why;
  std::vector<std::string> done;  // what each action did, dialogs included
};

Outcome Play(std::uint32_t seed, int actions) {
  std::mt19937 rng(seed);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  RealWindow w;
  DialogAnswers dialogs(rng);
  testing::WindowRules rules;
  Outcome out;
  w.form.Form().Click(w.form.Control(Field500));
  static const char* const texts[] = {"25",   "2500", "300", "7",  "1",   "0",   "2501", " 25 ", "abc", "1e3",
                                      "0,97", "0.95", "0.9", "-3", "180", "181", "",     "٣",    "0x10"};
  const std::string_view edits[] = {NucleiEntry, HeightEntry, FitLimitEntry};
  for (int i = 0; i < actions; ++i) {
    std::string what;
    bool clearing = false;
    const int r = below(100);
    if (r < 40) {
      const auto buttons = w.Buttons();
      if (buttons.empty()) continue;
      const auto& [control, button] = buttons[static_cast<std::size_t>(below(static_cast<int>(buttons.size())))];
      what = "click " + control->name;
      clearing = control->name == ClearOne || control->name == ClearAll;
      button->click();
    } else if (r < 58) {
      const std::string_view name = edits[below(3)];
      auto* edit = qobject_cast<QLineEdit*>(w.window.WidgetOf(w.form.Control(name)));
      if (edit == nullptr || !edit->isEnabled() || !edit->isVisible()) continue;
      const std::string text = texts[below(static_cast<int>(std::size(texts)))];
      what = "type " + std::string(name) + " \"" + text + "\"";
      TypeInto(edit, text);
    } else if (r < 66) {
      QWidget* focus = QApplication::focusWidget();
      what = "Enter";
      clearing = true;  // Enter may press a clear button that has the focus
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(focus != nullptr ? focus : w.window.WidgetOf(w.form.Control(Pages))->window(), &press);
    } else if (r < 71) {
      auto* tabs = qobject_cast<QTabWidget*>(w.window.WidgetOf(w.form.Control(Pages)));
      if (tabs == nullptr) continue;
      const int page = below(tabs->count());
      what = "page " + std::to_string(page);
      tabs->setCurrentIndex(page);
    } else {
      const int ms = 1 + below(below(4) == 0 ? 60 : 10);
      what = "wait " + std::to_string(ms) + " ms";
      ProcessFor(ms);
    }
    QApplication::processEvents();
    out.done.push_back(what);
    for (std::string& d : dialogs.Log()) out.done.push_back("  " + d);
    dialogs.Log().clear();
    std::string why = rules.Check(w.form, clearing);
    if (why.empty()) why = w.MirrorFault();
    if (!why.empty()) {
      out.failedAt = static_cast<std::size_t>(i);
      out.why = why;
      return out;
    }
  }
  return out;
}

TEST(MonkeyWindow, RandomActionsOnTheRealWindowKeepItsRules) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    const Outcome o = Play(seed, 400);
    if (!o.failedAt) continue;
    // The rules are checked after every action, so the actions up to the failing one
    // are the shortest failing prefix of this sequence.
    std::ostringstream listing;
    for (const std::string& d : o.done) listing << "  " << d << '\n';
    ADD_FAILURE() << "seed " << seed << ": " << o.why << " after action " << *o.failedAt + 1 << ":\n" << listing.str();
  }
}

}  // namespace
}  // namespace polycryst
