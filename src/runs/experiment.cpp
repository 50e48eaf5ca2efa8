/*
 * Holds the one store of eight slots, the field with its picture, the nucleus generator and the
 * growth step, and moves them through a run's life. Start hands the conditions to sim::StartRun,
 * Step grows the current slot once, and AtEnd tests the slot's cell count and step limit. Halt and
 * Finish smooth the recorded rates and then fit again. The current slot, the plate of the run in
 * progress and the status word are the state these calls share, so Start must come before Step,
 * and Halt or Finish before the fit reads the run's steps.
 */
#include "runs/experiment.hpp"

#include "runs/avrami.hpp"
#include "runs/smoothing.hpp"
#include "sim/colours.hpp"
#include "sim/growth.hpp"

namespace polycryst::runs {

namespace {

// A thread count of 0 or below means the machine's own count, so 0 passed to the constructor or to
// SetThreads names the same pool size.
int ThreadsFor(int threads) { return threads > 0 ? threads : sim::MachineThreads(); }

}  // namespace

Experiment::Experiment(int threads, int pictureSide)
    : store_(std::make_unique<store::SlotStore>()),
      field_(std::make_unique<sim::Field>()),
      growth_(std::make_unique<sim::FastGrowth>(ThreadsFor(threads))) {
  field_->ImageSize = pictureSide;
  StartUp();
}

void Experiment::SetThreads(int threads) {
  // Only a different count rebuilds the growth object; the same count keeps it along with whatever
  // it prepared for the run in progress.
  if (ThreadsFor(threads) != growth_->Threads()) growth_ = std::make_unique<sim::FastGrowth>(ThreadsFor(threads));
}

void Experiment::StartUp() {
  store::SlotStore& s = *store_;
  sim::Field& f = *field_;
  s.CurrentSlot = 1;
  // FieldSize comes from the same scale as slot 1's cells and step limit, so the first run's field
  // agrees with its record.
  f.FieldSize = sim::FieldSizeOf(f.FieldScale);
  s.SlotCells[1] = sim::FieldCellsOf(f.FieldScale);
  s.SlotMaxSteps[1] = sim::StepLimitOf(f.FieldScale);
  f.FieldBitmap.Reset(sim::FieldImageSide, sim::FieldImageSide, toolkit::Black);
  s.CrystalCount = 0;
  // Every slot is cleared whether or not it holds a run, so StartUp leaves no earlier run behind.
  for (int k = 1; k <= store::SlotCount; ++k) store::ClearSlot(s, k);
  s.FitLowerLimit = 0.0;
  s.FitUpperLimit = store::DefaultFitUpperLimit;
  // Seeding with 1 here makes the nuclei of the first runs after start-up the same each time.
  generator_.Seed(1);
  s.StatusText = store::StatusWord::Ready;
}

void Experiment::SetPictureSide(int side) { field_->ImageSize = side; }

toolkit::Rgb Experiment::ResetPicture(sim::Plate plate) {
  store_->StatusText = store::StatusWord::Ready;
  return sim::BlankFieldImage(*field_, plate);
}

void Experiment::ReleasePicture() { field_->FieldBitmap.Reset(0, 0, toolkit::Black); }

void Experiment::SelectSlot(int k) { store_->CurrentSlot = k; }

void Experiment::ChooseFieldScale(int scale) {
  store::SlotStore& s = *store_;
  sim::Field& f = *field_;
  f.FieldScale = scale;
  // FieldSize follows the scale at once, even when the current slot keeps the cells of a run it
  // holds.
  f.FieldSize = sim::FieldSizeOf(scale);
  const int k = s.CurrentSlot;
  // A slot that holds a run (the last one finished, when all eight are taken) keeps the
  // cells and step limit it ran with.
  if (store::IsSlotNumber(k) && !store::HoldsRun(s, k)) {
    s.SlotCells[k] = sim::FieldCellsOf(scale);
    s.SlotMaxSteps[k] = sim::StepLimitOf(scale);
  }
}

// The lower limit stays as it is; only the upper one changes before every slot is fitted again.
void Experiment::SetFitUpperLimit(double limit) { SetFitLimits(store_->FitLowerLimit, limit); }

void Experiment::SetFitLimits(double lower, double upper) {
  store_->FitLowerLimit = lower;
  store_->FitUpperLimit = upper;
  // Refit passes over empty slots, so all eight can be visited without a check here.
  for (int k = 1; k <= store::SlotCount; ++k) Refit(k);
}

void Experiment::Refit(int k) {
  if (store::HoldsRun(*store_, k)) FitAvramiSlot(*store_, k);
}

void Experiment::SetShown(int k, bool shown) {
  // Slot numbers outside 1..8 are ignored; the flag is stored as 1 or 0.
  if (store::IsSlotNumber(k)) store_->SlotShown[k] = shown ? 1 : 0;
}

sim::StartResult Experiment::Start(const sim::RunConditions& conditions) {
  const sim::StartResult result = sim::StartRun(*store_, *field_, generator_, conditions);
  // A refused start leaves the plate, the picture and the status word as they were.
  if (result != sim::StartResult::Accepted) return result;
  plate_ = conditions.plate;
  Refit(store_->CurrentSlot);  // nothing recorded yet: no fit
  // ResetPicture writes "Ready", so "Started" must be set after it, or the status line would read
  // "Ready" during the run.
  ResetPicture(plate_);
  store_->StatusText = store::StatusWord::Started;
  return result;
}

bool Experiment::Step() {
  // Both steps get the generator, from which a sporadic run draws its births at every step;
  // plainStep_ only chooses which code runs.
  if (plainStep_) return sim::GrowthStep(*field_, *store_, store_->CurrentSlot, plate_, &generator_);
  return growth_->Step(*field_, *store_, store_->CurrentSlot, plate_, &generator_);
}

bool Experiment::AtEnd() const {
  const store::SlotStore& s = *store_;
  const int k = s.CurrentSlot;
  // A current slot outside 1..8 counts as ended, so a loop over Step and AtEnd stops instead of
  // reading outside the slot arrays.
  if (!store::IsSlotNumber(k)) return true;
  return s.CrystalCount == s.SlotCells[k] || s.StepIndex == s.SlotMaxSteps[k];
}

void Experiment::Halt() {
  store::SlotStore& s = *store_;
  SetShown(s.CurrentSlot, true);
  // SmoothRun sets SlotSteps from StepIndex, and the fit reads SlotSteps, so the refit must follow
  // the smoothing.
  SmoothRun(s, s.CurrentSlot);
  Refit(s.CurrentSlot);
  s.StatusText = store::StatusWord::Halted;
}

void Experiment::Resume() { store_->StatusText = store::StatusWord::Resumed; }

int Experiment::Finish() {
  store::SlotStore& s = *store_;
  const int k = s.CurrentSlot;
  // LastSlot names the slot even when it is cleared just below.
  s.LastSlot = k;
  SetShown(k, true);
  SmoothRun(s, k);
  // Halted before its first step and quit: nothing was recorded. Keeping the nuclei
  // would make Start refuse the slot while there is nothing in it to clear.
  if (s.StepIndex == 0 && store::HoldsRun(s, k)) store::ClearSlot(s, k);
  Refit(k);
  s.StatusText = store::StatusWord::Finished;
  // Returns 0 when every slot holds a run; the current slot is not changed here.
  return store::FirstFreeSlot(s);
}

sim::StartResult Experiment::RunToEnd(const sim::RunConditions& conditions) {
  const sim::StartResult result = Start(conditions);
  if (result != sim::StartResult::Accepted) return result;
  // The body is empty: the loop ends when Step reports the run already at its end, or when AtEnd
  // holds after a step.
  while (Step() && !AtEnd()) {
  }
  // When all eight slots hold runs, Finish returns 0 and the finished slot stays current.
  if (const int next = Finish(); next != 0) SelectSlot(next);
  return result;
}

void Experiment::ClearOne(int k) {
  store::SlotStore& s = *store_;
  if (!store::IsSlotNumber(k)) return;
  // The run counters are reset even for an empty slot, because they are kept once for the store
  // rather than per slot.
  if (store::HoldsRun(s, k)) store::ClearSlot(s, k);
  s.CrystalCount = 0;
  s.StepIndex = 0;
  SetShown(k, false);
}

void Experiment::ClearAll() {
  store::SlotStore& s = *store_;
  for (int k = 1; k <= store::SlotCount; ++k) {
    // Cleared unconditionally, unlike ClearOne, and hidden, so no curve of an old run stays marked
    // as shown.
    store::ClearSlot(s, k);
    SetShown(k, false);
  }
  s.CrystalCount = 0;
  s.StepIndex = 0;
  s.CurrentSlot = 1;
  s.StatusText = store::StatusWord::Ready;
}

}  // namespace polycryst::runs
