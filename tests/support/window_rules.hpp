#pragma once
// The rules the window keeps whatever the user does, for the random action tests of the
// headless window and of the real one.

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "store/slots.hpp"
#include "support/controls.hpp"
#include "ui/form1.hpp"
#include "ui/run_phases.hpp"

namespace polycryst::testing {

// What a finished run must keep until it is cleared.
struct StoredRun {
  std::array<std::int32_t, 7> counts{};  // nuclei, mode, height, cells, step limit, steps, peak step
  std::array<double, 2> values{};        // shape, peak rate
  std::vector<double> series;            // X, rate, time, smoothed rate over steps 0..steps
  friend bool operator==(const StoredRun&, const StoredRun&) = default;
};

inline StoredRun Keep(const store::SlotStore& s, int k) {
  StoredRun r;
  r.counts = {s.SlotNuclei[k],   static_cast<int>(s.SlotMode[k]),  s.SlotHeight[k],  s.SlotCells[k],
              s.SlotMaxSteps[k], s.SlotSteps[k], s.SlotPeakStep[k]};
  r.values = {s.SlotShape[k], s.SlotPeakRate[k]};
  for (const store::Series* series : {&s.SlotX, &s.SlotRate, &s.SlotTime, &s.SlotRateSmooth}) {
    const auto& row = (*series)[static_cast<std::size_t>(k)];
    r.series.insert(r.series.end(), row.begin(), row.begin() + s.SlotSteps[k] + 1);
  }
  return r;
}

// The controls a role of the run phase table stands for.
inline std::vector<std::string_view> ControlsOf(ui::RunControl role) {
  using ui::RunControl;
  const auto one = [](std::string_view name) { return std::vector<std::string_view>{name}; };
  switch (role) {
    case RunControl::Start: return one(named::Start);
    case RunControl::NucleiEntry: return one(named::NucleiEntry);
    case RunControl::Quit: return one(named::Quit);
    case RunControl::Exit: return one(named::Exit);
    case RunControl::ClearAll: return one(named::ClearAll);
    case RunControl::HaltResume: return one(named::HaltResume);
    case RunControl::ClearGraph: return one(named::ClearGraph);
    case RunControl::ClearOne: return one(named::ClearOne);
    case RunControl::PlateOff: return one(named::PlateOff);
    case RunControl::PlateOn: return one(named::PlateOn);
    case RunControl::Spherulites: return one(named::Spherulites);
    case RunControl::Cylindrites: return one(named::Cylindrites);
    case RunControl::HeightEntry: return one(named::HeightEntry);
    case RunControl::Field500: return one(named::Field500);
    case RunControl::Field1000: return one(named::Field1000);
    case RunControl::Field2000: return one(named::Field2000);
    case RunControl::Timer: return one(named::StepTimer);
    case RunControl::SlotRadios: return {named::SlotRadios.begin(), named::SlotRadios.end()};
  }
  return {};
}

// The window's rules, checked after every action of a random sequence.
class WindowRules {
 public:
  // The first broken rule, or an empty text. clearing: the action was "Clear one" or
  // "Clear all", the only actions that may change a stored run.
  std::string Check(const ui::TForm1& form, bool clearing) {
    const store::SlotStore& s = form.Store();
    const auto w = [&form](std::string_view name) -> const toolkit::Control& { return form.Control(name); };
    std::ostringstream why;
    const bool timer = w(named::StepTimer).enabled;
    const bool inProgress = timer || w(named::HaltResume).enabled;
    for (int k = 1; k <= store::SlotCount; ++k) {
      if (s.SlotNuclei[k] == 0 && (s.SlotSteps[k] != 0 || s.SlotPeakStep[k] != 0 || s.SlotHeight[k] != 0)) {
        why << "empty slot " << k << " has steps " << s.SlotSteps[k] << ", peak step " << s.SlotPeakStep[k]
            << ", height " << s.SlotHeight[k];
        return why.str();
      }
      if (s.SlotPeakStep[k] > 0 && s.SlotMode[k] != store::SlotMode::Spherulite) {
        why << "slot " << k << " has a rate maximum in mode " << static_cast<int>(s.SlotMode[k]);
        return why.str();
      }
      if (s.SlotSteps[k] < 0 || s.SlotSteps[k] > store::MaxStepLimit) {
        why << "slot " << k << " has " << s.SlotSteps[k] << " steps";
        return why.str();
      }
      for (int i = 1; i <= s.SlotSteps[k]; ++i) {
        const double x = s.SlotX[k][i];
        if (!(x >= 0.0 && x <= 1.0) || x < s.SlotX[k][i - 1] || s.SlotTime[k][i] != i) {
          why << "slot " << k << " step " << i << ": X " << s.SlotX[k][i - 1] << " -> " << x << ", time "
              << s.SlotTime[k][i];
          return why.str();
        }
      }
    }
    if (timer && s.StatusText != store::StatusWord::Started && s.StatusText != store::StatusWord::Resumed) {
      return "the timer runs with status " + std::string(store::StatusWordText(s.StatusText));
    }
    if (inProgress) {
      // Whatever happened since, a run going on or halted keeps its phase's controls.
      const ui::RunPhase phase = timer ? ui::RunPhase::Running : ui::RunPhase::Halted;
      const char* const during = timer ? " during a run" : " while a run is halted";
      for (const ui::RunControlUse& row : ui::RunPhaseTable) {
        const bool enabled = row.in[static_cast<std::size_t>(phase)] == ui::Enabled::Yes;
        for (const std::string_view name : ControlsOf(row.control)) {
          if (w(name).enabled == enabled) continue;
          return std::string(name) + (enabled ? " is disabled" : " is enabled") + during;
        }
      }
    }
    const std::string& status = w(named::StatusWordLabel).text;
    if (status != "Ready!" && status != "Started!" && status != "Halted!" && status != "resumed!" &&
        status != "Finished!") {
      return "status label \"" + status + "\"";
    }
    if (!(s.FitUpperLimit >= store::MinFitUpperLimit && s.FitUpperLimit <= store::MaxFitUpperLimit)) {
      why << "fit limit " << s.FitUpperLimit;
      return why.str();
    }

    // Stored runs: only the clear actions may change them.
    for (int k = 1; k <= store::SlotCount; ++k) {
      const bool active = inProgress && k == s.CurrentSlot;
      if (stored_[k].has_value()) {
        const bool cleared = s.SlotNuclei[k] == 0 && s.SlotSteps[k] == 0;
        if (cleared && clearing) {
          stored_[k].reset();
        } else if (!(Keep(s, k) == *stored_[k])) {
          why << "stored run in slot " << k << " changed";
          return why.str();
        }
      }
      if (!stored_[k].has_value() && s.SlotSteps[k] > 0 && !active) stored_[k] = Keep(s, k);
    }
    return "";
  }

 private:
  std::array<std::optional<StoredRun>, store::SlotEntries> stored_{};
};

}  // namespace polycryst::testing
