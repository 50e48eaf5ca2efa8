#pragma once
// The runs of polycryst-batch, exactly as the window gives them when the same runs are
// started one after another from program start: one experiment, each run into the next
// free slot and run to its end, and every slot fitted at the end.

#include <array>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "batch/options.hpp"
#include "runs/experiment.hpp"
#include "store/slots.hpp"
#include "toolkit/picture.hpp"

namespace polycryst::batch {

class Batch {
 public:
  Batch() = default;  // the state of a freshly started window

  // Runs every run of the options; returns false with a message if one is refused.
  bool Run(const BatchOptions& options, std::string& error);

  const store::SlotStore& Store() const { return experiment_.Store(); }
  // The field picture as it stood at the end of slot k's run (empty if none ran there).
  const toolkit::Picture& SlotPicture(int k) const { return pictures_[k]; }

  void WriteTable(std::ostream& out) const;
  void WriteSeries(std::ostream& out) const;

 private:
  runs::Experiment experiment_;
  std::array<toolkit::Picture, store::SlotEntries> pictures_;
};

// Parses, runs and writes; returns the exit status (0, 1 on an output error, 2 on a bad
// argument). Nothing is written when an argument is bad.
int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace polycryst::batch
