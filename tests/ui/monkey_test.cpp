// Long random sequences of user actions on the window, with the window's rules checked
// after every action. A failing sequence is shrunk and printed with its seed.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/window_fixture.hpp"
#include "support/window_rules.hpp"

namespace polycryst::ui {
namespace {

using testing::Window;
using namespace testing::named;
using toolkit::Control;
using toolkit::Kind;

struct Action {
  enum Type { Click, Enter, Type, ClearOne, Ticks, Page, Paint, FieldDetour } type = Click;
  int pick = 0;         // Click: which control; Enter: which focus; Ticks: how many; Page: which
  std::string text;     // Type: the text; ClearOne: the answer
  bool cancel = false;  // ClearOne: Cancel instead of the answer
};

// Never the Exit button: it closes the window.
constexpr std::string_view RunButtons[] = {Start, HaltResume, Quit, ClearGraph, ClearOne, ClearAll};
constexpr std::string_view Edits[] = {NucleiEntry, HeightEntry, FitLimitEntry};

std::vector<Control*> Clickable(Window& w) {
  std::vector<Control*> out;
  for (const auto& c : w.controls.Controls()) {
    const bool kind =
        c->kind == Kind::Button || c->kind == Kind::BitButton || c->kind == Kind::Radio || c->kind == Kind::CheckBox;
    // The two large fields are visited only by a detour: their runs take too long here,
    // as a lab's do (the Lab page has tests of its own).
    if (kind && c->name != Exit && c->name != Field1000 && c->name != Field2000 && c->name != LabStart) {
      out.push_back(c.get());
    }
  }
  return out;
}

// The control a click goes to, or the focus of Enter (nullptr: the window). The lists
// do not depend on the window's state, so a replayed action picks the same control.
Control* Target(Window& w, const Action& a) {
  const auto index = [&a](std::size_t n) { return static_cast<std::size_t>(a.pick / 3) % n; };
  if (a.type == Action::Click) {
    // Mostly the run buttons, else any clickable control, enabled or not.
    if (a.pick % 3 == 0) return &w[RunButtons[index(std::size(RunButtons))]];
    const std::vector<Control*> all = Clickable(w);
    return all[index(all.size())];
  }
  if (a.pick % 3 == 0) return nullptr;
  std::vector<Control*> focus = Clickable(w);
  for (std::string_view e : Edits) focus.push_back(&w[e]);
  return focus[index(focus.size())];
}

std::string Describe(Window& w, const Action& a) {
  switch (a.type) {
    case Action::Click:
      return "click " + Target(w, a)->name;
    case Action::Enter:
      return "Enter, focus on " + (Target(w, a) == nullptr ? std::string("the window") : Target(w, a)->name);
    case Action::Type:
      return "type " + std::string(Edits[a.pick % 3]) + " \"" + a.text + "\"";
    case Action::ClearOne:
      return a.cancel ? "Clear one, Cancel" : "Clear one \"" + a.text + "\"";
    case Action::Ticks:
      return std::to_string(a.pick) + " ticks";
    case Action::Page:
      return "page " + std::to_string(a.pick);
    case Action::Paint:
      return "paint";
    case Action::FieldDetour:
      return a.pick == 0 ? "field 1000 and back" : "field 2000 and back";
  }
  return "";
}

std::vector<Action> MakeActions(std::uint32_t seed, int count) {
  std::mt19937 rng(seed);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const nuclei[] = {"2500", "2500", "1000", "300", "50", "7", "1", "0", "2501", " 25 "};
  static const char* const heights[] = {"1", "5", "25", "180", "181", "0", "-3"};
  static const char* const limits[] = {"0.9", "0.95", "0,97", "0.99999", "0.99", "1", "0.5", "9.5e-1"};
  static const char* const answers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "0", "9", "-1", " 3 ", "x"};
  const auto randomText = [&] {
    static const std::string alphabet = "0123456789 +-.,eEx\t";
    std::string t(static_cast<std::size_t>(below(8)), ' ');
    for (char& c : t) c = alphabet[static_cast<std::size_t>(below(static_cast<int>(alphabet.size())))];
    return t;
  };
  std::vector<Action> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Action a;
    const int r = below(100);
    if (r < 34) {
      a.type = Action::Click;
      a.pick = static_cast<int>(rng() % 100000);
    } else if (r < 42) {
      a.type = Action::Enter;
      a.pick = static_cast<int>(rng() % 100000);
    } else if (r < 56) {
      a.type = Action::Type;
      a.pick = below(3);
      const bool random = below(4) == 0;
      if (random) {
        a.text = randomText();
      } else if (a.pick == 0) {
        a.text = nuclei[below(std::size(nuclei))];
      } else if (a.pick == 1) {
        a.text = heights[below(std::size(heights))];
      } else {
        a.text = limits[below(std::size(limits))];
      }
    } else if (r < 62) {
      a.type = Action::ClearOne;
      a.cancel = below(6) == 0;
      a.text = below(5) == 0 ? randomText() : answers[below(std::size(answers))];
    } else if (r < 88) {
      a.type = Action::Ticks;
      a.pick = 1 + below(below(4) == 0 ? 300 : 20);
    } else if (r < 93) {
      a.type = Action::Page;
      a.pick = below(3);
    } else if (r < 99) {
      a.type = Action::Paint;
    } else {
      a.type = Action::FieldDetour;
      a.pick = below(2);
    }
    out.push_back(std::move(a));
  }
  return out;
}

void Perform(Window& w, const Action& a) {
  switch (a.type) {
    case Action::Click:
      w.controls.Click(*Target(w, a));
      break;
    case Action::Enter:
      w.controls.KeyDown(toolkit::KeyEnter, Target(w, a));
      break;
    case Action::Type:
      w.Type(Edits[a.pick % 3], a.text);
      break;
    case Action::ClearOne:
      w.host.answers.clear();
      if (a.cancel) {
        w.host.answers.push_back(std::nullopt);
      } else {
        w.host.answers.push_back(a.text);
      }
      w.Click(ClearOne);
      w.host.answers.clear();  // unused when there was nothing to clear or the button was off
      break;
    case Action::Ticks:
      for (int i = 0; i < a.pick && w[StepTimer].enabled; ++i) w.Tick();
      break;
    case Action::Page:
      w.controls.SetPageIndex(w[Pages], a.pick);
      break;
    case Action::Paint:
      w.host.PaintPending(w.controls);
      w.host.paintOrder.clear();
      w.host.drawings.clear();
      break;
    case Action::FieldDetour:
      w.Click(a.pick == 0 ? Field1000 : Field2000);
      w.Click(Field500);
      break;
  }
  w.host.messages.clear();
  w.host.inputs.clear();
}

class Checker {
 public:
  // The first broken rule after action a, or an empty text.
  std::string Check(Window& w, const Action& a) {
    return rules_.Check(*w.form, a.type == Action::ClearOne || PressesAClearButton(w, a));
  }

 private:
  static bool PressesAClearButton(Window& w, const Action& a) {
    if (a.type != Action::Click && a.type != Action::Enter) return false;
    const Control* c = Target(w, a);
    return c != nullptr && (c->name == ClearAll || c->name == ClearOne);
  }

  testing::WindowRules rules_;
};

struct Failure {
  std::size_t index;  // of the action after which a rule broke
  std::string why;
};

std::optional<Failure> Play(const std::vector<Action>& actions) {
  Window w;
  w.Click(Field500);
  Checker checker;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    Perform(w, actions[i]);
    if (std::string why = checker.Check(w, actions[i]); !why.empty()) return Failure{i, why};
  }
  return std::nullopt;
}

// Drops chunks of the failing prefix, halving the chunk size, while it still fails.
std::vector<Action> Shrink(std::vector<Action> actions, int budget) {
  for (std::size_t chunk = actions.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
    for (std::size_t start = 0; start + chunk <= actions.size() && budget > 0;) {
      std::vector<Action> candidate(actions.begin(), actions.begin() + static_cast<std::ptrdiff_t>(start));
      candidate.insert(candidate.end(), actions.begin() + static_cast<std::ptrdiff_t>(start + chunk), actions.end());
      --budget;
      if (const std::optional<Failure> f = Play(candidate)) {
        candidate.resize(f->index + 1);
        actions = std::move(candidate);
      } else {
        start += chunk;
      }
    }
  }
  return actions;
}

TEST(Monkey, RandomActionsKeepTheWindowsRules) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 20260101u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<Action> actions = MakeActions(seed, 3000);
    const std::optional<Failure> failure = Play(actions);
    if (!failure.has_value()) continue;
    actions.resize(failure->index + 1);
    const std::vector<Action> shortest = Shrink(actions, 60);
    const std::optional<Failure> last = Play(shortest);
    std::ostringstream listing;
    Window names;
    for (const Action& a : shortest) listing << "  " << Describe(names, a) << '\n';
    ADD_FAILURE() << "seed " << seed << ": " << failure->why << " after action " << failure->index << "; shrunk to "
                  << shortest.size() << " actions (" << (last.has_value() ? last->why : std::string("no longer fails"))
                  << "):\n"
                  << listing.str();
  }
}

// Found by the random sequences. A run halted before its first step and then quit
// left its nuclei in the slot with no steps recorded: Start refused the slot without a
// word, and both clear buttons said there was nothing to clear. The slot must be free
// again, or held as a stored run that the clear buttons free.
TEST(Monkey, HaltBeforeTheFirstStepThenQuitLeavesAUsableSlot) {
  Window w;
  w.Click(Field500);
  w.Click(Start);
  w.Click(HaltResume);  // Halt, no tick yet
  w.Click(Quit);
  ASSERT_TRUE(w[Start].enabled);
  ASSERT_TRUE(w[SlotRadio(1)].checked);
  w.Click(Start);
  const bool started = w[StepTimer].enabled;
  w.Click(ClearOne);
  w.Click(ClearAll);
  const bool clearable = w.host.messages.empty();
  EXPECT_TRUE(started || clearable) << "slot 1 holds " << w.store().SlotNuclei[1] << " nuclei and "
                                    << w.store().SlotSteps[1] << " steps";
}

}  // namespace
}  // namespace polycryst::ui
