/*
 * Puts a TForm1 on a headless host, so tests click, type and tick its controls by name and read
 * its slot store.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "support/controls.hpp"
#include "support/headless.hpp"
#include "ui/form1.hpp"

namespace polycryst::testing {

// A window on the headless backend, activated as a shown window is.
struct Window {
  testing::HeadlessHost host;
  // Members are built in declaration order: the host exists before the form gets it, and controls
  // needs the form.
  std::unique_ptr<ui::TForm1> form = std::make_unique<ui::TForm1>(host);
  toolkit::Form& controls = form->Form();

  Window() { form->FForm1(); }
  toolkit::Control& operator[](std::string_view name) { return form->Control(name); }
  void Click(std::string_view name) { controls.Click((*this)[name]); }
  void Tick() { controls.Tick((*this)[named::StepTimer]); }
  // Returns the number of ticks it took; it loops for as long as the timer stays enabled.
  int TickUntilStopped() {
    int ticks = 0;
    while ((*this)[named::StepTimer].enabled) {
      Tick();
      ++ticks;
    }
    return ticks;
  }
  void Type(std::string_view edit, std::string text) { controls.SetText((*this)[edit], std::move(text)); }
  const store::SlotStore& store() const { return form->Store(); }
};

}  // namespace polycryst::testing
