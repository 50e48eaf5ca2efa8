/*
 * Gives the same run life as Experiment, as free functions over a store, field, generator and
 * growth object that the caller owns. RunToEnd starts the run, steps it until RunAtEnd holds, and
 * ends it through FinishRunRecord, which itself makes the next free slot current.
 */
#include "runs/run.hpp"

#include "runs/smoothing.hpp"
#include "sim/colours.hpp"

namespace polycryst::runs {

bool RunAtEnd(const SlotStore& store) {
  const int k = store.CurrentSlot;
  if (!IsSlotNumber(k)) return true;
  return store.CrystalCount == store.SlotCells[k] || store.StepIndex == store.SlotMaxSteps[k];
}

int FinishRunRecord(SlotStore& store) {
  store.LastSlot = store.CurrentSlot;
  SmoothRun(store, store.CurrentSlot);
  store.StatusText = StatusWord::Finished;
  const int next = FirstFreeSlot(store);
  // When all slots hold runs, the finished slot stays current and 0 is returned.
  if (next != 0) store.CurrentSlot = next;
  return next;
}

sim::StartOutcome RunToEnd(SlotStore& store, sim::Field& field, sim::Generator& generator,
                           const sim::StartConditions& conditions, sim::Plate plate, sim::FastGrowth& growth) {
  const sim::StartOutcome outcome = sim::StartRun(store, field, generator, conditions);
  if (!outcome.accepted()) return outcome;
  sim::BlankFieldImage(field.FieldBitmap, plate);
  store.StatusText = StatusWord::Started;
  const int k = store.CurrentSlot;
  while (growth.Step(field, store, k, plate) && !RunAtEnd(store)) {
  }
  store.SlotShown[k] = 1;
  FinishRunRecord(store);
  return outcome;
}

}  // namespace polycryst::runs
