#pragma once
// The life of a run, the same for every front end: the eight stored runs, the field
// under the microscope with its picture, the generator that places the nuclei (and
// draws a sporadic run's births at every step), and the growth step. A window adds its controls around these operations; a batch loops over
// them.
//
//   StartUp                       the state after program start
//   Seed                          the generator restarted from a seed of one's choice
//   Start -> Step ... -> Finish   a run: Step until AtEnd (field full or step limit)
//   Halt / Resume                 between two steps; Finish also ends a halted run
//   ClearOne / ClearAll           empty stored slots again
//
// Every slot that holds a run also holds its Avrami fit (runs/avrami.hpp) of the steps
// recorded so far and the fit limits in force: the operations that change either fit
// again, so that the plots and the table only read it.
//
// Finish does not move to the next slot itself: it names it, and the front end selects
// it (the window through its slot radio), so that the status line can still show the
// run just finished.

#include <cstdint>
#include <memory>

#include "sim/fast_growth.hpp"
#include "sim/field.hpp"
#include "sim/generator.hpp"
#include "sim/start.hpp"
#include "store/slots.hpp"
#include "toolkit/colour.hpp"

namespace polycryst::runs {

class Experiment {
 public:
  // In the start-up state. threads: of the growth step, 0 for the machine's cores.
  // pictureSide: the field picture's side; a window passes 0 until it has measured
  // itself, and the blanking of the picture paints nothing until then.
  explicit Experiment(int threads = 0, int pictureSide = sim::FieldImageSide);
  Experiment(const Experiment&) = delete;
  Experiment& operator=(const Experiment&) = delete;

  const store::SlotStore& Store() const { return *store_; }
  // For tests that set up a state no sequence of operations reaches quickly.
  store::SlotStore& MutableStore() { return *store_; }
  const sim::Field& Field() const { return *field_; }
  const toolkit::Picture& Picture() const { return field_->FieldBitmap; }
  // For tests and benchmarks that drive the growth steps themselves.
  sim::Field& MutableField() { return *field_; }
  sim::Generator& MutableGenerator() { return generator_; }
  int Threads() const { return growth_->Threads(); }
  void SetThreads(int threads);  // 0: the machine's cores; results do not depend on it
  // The plain growth step, on the calling thread, instead of the fast one (the same
  // results): the reference that the fast step is measured against.
  void UsePlainStep(bool plain) { plainStep_ = plain; }

  // Slot 1 current and every slot empty, the chosen field in slot 1, the fit window
  // 0 to 0.99, the picture black, the generator seeded with 1, "Ready".
  void StartUp();
  // The generator restarted: the nuclei of the next runs come from seed s (StartUp's is 1).
  void Seed(std::uint32_t s) { generator_.Seed(s); }
  void SetPictureSide(int side);
  // "Ready", and the picture's ImageSize x ImageSize pixels in the background of the
  // plate setting, which is returned.
  toolkit::Rgb ResetPicture(sim::Plate plate);
  // Drops the picture's pixels (the window closes).
  void ReleasePicture();

  // Conditions chosen between runs.
  void SelectSlot(int k);
  // The field of the next run; the current slot, if empty, takes its cells and step limit.
  void ChooseFieldScale(int scale);
  // Every stored run fitted again with the new limit.
  void SetFitUpperLimit(double limit);
  // Both limits at once, every stored run fitted again: the fit takes the steps whose X
  // lies in [lower, upper].
  void SetFitLimits(double lower, double upper);
  void SetShown(int k, bool shown);

  // A new run in the current slot: the picture blanked and "Started" when accepted.
  sim::StartResult Start(const sim::RunConditions& conditions);
  // One growth step of the current slot; false when the run already stood at its end.
  bool Step();
  // The field is full or the step limit reached.
  bool AtEnd() const;
  // The run so far drawn and smoothed, "Halted".
  void Halt();
  void Resume();
  // The run recorded as finished: drawn, smoothed, "Finished" (a run halted before its
  // first step recorded nothing and frees its slot). Returns the first free slot, which
  // should become current, or 0 when all eight hold runs.
  int Finish();
  // A whole run as a student gets it by pressing Start and waiting, ending with the next
  // free slot current.
  sim::StartResult RunToEnd(const sim::RunConditions& conditions);

  // Slot k (1..8) emptied and hidden, the run counters back to 0.
  void ClearOne(int k);
  // Every slot emptied and hidden, slot 1 current, "Ready".
  void ClearAll();

 private:
  std::unique_ptr<store::SlotStore> store_;
  std::unique_ptr<sim::Field> field_;
  sim::Generator generator_;
  std::unique_ptr<sim::FastGrowth> growth_;
  bool plainStep_ = false;

  // Slot k's fit of its recorded steps, when it holds a run.
  void Refit(int k);
  sim::Plate plate_ = sim::Plate::Off;  // of the run in progress
};

}  // namespace polycryst::runs
