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
#include "ui/form1.hpp"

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

// The window's rules, checked after every action of a random sequence.
class WindowRules {
 public:
  // The first broken rule, or an empty text. clearing: the action was "Clear one" or
  // "Clear all", the only actions that may change a stored run.
  std::string Check(const ui::TForm1& form, bool clearing) {
    const store::SlotStore& s = form.Store();
    const auto w = [&form](std::string_view name) -> const toolkit::Control& { return form.Control(name); };
    std::ostringstream why;
    const bool timer = w("Timer1").enabled;
    const bool inProgress = timer || w("Button3").enabled;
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
    if (timer) {
      static constexpr std::string_view off[] = {"Button1",       "Button5",       "BitBtn2",       "Edit1",
                                                 "Edit2",         "RadioButton1",  "RadioButton2",  "RadioButton11",
                                                 "RadioButton12", "RadioButton13", "RadioButton14", "RadioButton15",
                                                 "RadioButton3",  "RadioButton4",  "RadioButton5",  "RadioButton6",
                                                 "RadioButton7",  "RadioButton8",  "RadioButton9",  "RadioButton10"};
      for (std::string_view name : off) {
        if (w(name).enabled) return std::string(name) + " is enabled during a run";
      }
    }
    const std::string& status = w("Label58").text;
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
