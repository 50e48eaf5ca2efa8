/*
 * Starts a run in the current slot. The conditions are checked in order: slot, field scale, then
 * rate or nuclei, then height. Some slot fields are written before a check fails, so a rejected
 * start can leave the mode or counts changed. After acceptance it sizes the field, clears the grid
 * and the births, and places the nuclei. Finally it resets the step index and the crystal count.
 */
#include "sim/start.hpp"

#include "sim/colours.hpp"
#include "sim/nucleation.hpp"

namespace polycryst::sim {

namespace {

// The checks of the mode's own conditions, after the nuclei's; Accepted when they pass.
StartResult TakeModeConditions(store::SlotStore& store, int k, const RunConditions& conditions) {
  // The mode is written before the height check, so a rejected cylindrite still leaves its mode
  // set.
  store.SlotMode[k] = conditions.mode;
  store.SlotHeight[k] = 0;
  if (conditions.mode == store::SlotMode::Cylindrite) {
    store.SlotHeight[k] = conditions.height;
    if (store.SlotHeight[k] < 1 || store.SlotHeight[k] > MaxNeedleHeight) {
      store.SlotHeight[k] = 0;
      store.SlotNuclei[k] = 0;
      return StartResult::BadHeight;
    }
  }
  return StartResult::Accepted;
}

double ShapeOf(const store::SlotStore& store, int k) {
  switch (store.SlotMode[k]) {
    case store::SlotMode::Cylindrite: return store.SlotHeight[k] * 2.0;
    case store::SlotMode::Sporadic: return Pi / 3.0;  // K = pi I / 3: ND(exp) reads back I per cell
    default: return Pi;
  }
}

}  // namespace

StartResult StartRun(store::SlotStore& store, Field& field, Generator& generator, const RunConditions& conditions) {
  const int k = store.CurrentSlot;
  // A slot that already holds a run is never overwritten.
  if (!store::IsSlotNumber(k) || store::HoldsRun(store, k)) return StartResult::SlotHoldsRun;
  if (!IsFieldScale(conditions.fieldScale)) return StartResult::BadFieldScale;

  const bool sporadic = conditions.mode == store::SlotMode::Sporadic;
  if (sporadic) {
    if (!IsNucleationRate(conditions.rate)) {
      store.SlotMode[k] = conditions.mode;
      store.SlotHeight[k] = 0;
      return StartResult::BadRate;
    }
    // Sporadic runs start with no nuclei; births are drawn during the steps.
    store.SlotNuclei[k] = 0;
  } else {
    store.SlotNuclei[k] = conditions.nuclei;
    if (store.SlotNuclei[k] < 1 || store.SlotNuclei[k] > MaxNuclei) {
      store.SlotHeight[k] = 0;
      store.SlotNuclei[k] = 0;
      return StartResult::BadNuclei;
    }
  }
  if (const StartResult r = TakeModeConditions(store, k, conditions); r != StartResult::Accepted) return r;
  store.SlotNucleationRate[k] = sporadic ? conditions.rate : 0.0;

  field.FieldScale = conditions.fieldScale;
  field.FieldSize = FieldSizeOf(field.FieldScale);
  store.SlotCells[k] = FieldCellsOf(field.FieldScale);
  store.SlotMaxSteps[k] = StepLimitOf(field.FieldScale);

  field.ClearGrid();
  field.Born.clear();
  // Reserving room here lets later births avoid reallocating Born during the steps.
  if (sporadic) field.Born.reserve(BirthRoom(conditions.rate, field.FieldScale));

  const bool cylindrite = conditions.mode == store::SlotMode::Cylindrite;
  const int n = store.SlotNuclei[k];
  // Draws x, y and, for cylindrites, an angle for each nucleus in turn; a sporadic run draws
  // nothing here.
  for (int j = 1; j <= n; ++j) {
    field.NucleusX[j] = generator.RandomBelow(field.FieldSize);
    field.NucleusY[j] = generator.RandomBelow(field.FieldSize);
    // The angle lies in 0..3.1415, in steps of 0.0001.
    if (cylindrite) field.NucleusAngle[j] = generator.RandomBelow(31416) * 0.0001;
  }

  store.SlotShape[k] = ShapeOf(store, k);
  store.StepIndex = store::FirstStep;
  store.SlotTime[k][store.StepIndex] = store.StepIndex * store::TimeUnit;
  store.CrystalCount = 0;
  return StartResult::Accepted;
}

}  // namespace polycryst::sim
