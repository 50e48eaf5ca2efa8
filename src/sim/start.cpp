#include "sim/start.hpp"

#include "sim/colours.hpp"

namespace polycryst::sim {

StartResult StartRun(store::SlotStore& store, Field& field, Generator& generator, const RunConditions& conditions) {
  const int k = store.CurrentSlot;
  if (!store::IsSlotNumber(k) || store.SlotNuclei[k] > 0) return StartResult::SlotHoldsRun;
  if (!IsFieldScale(conditions.fieldScale)) return StartResult::BadFieldScale;

  store.SlotNuclei[k] = conditions.nuclei;
  if (store.SlotNuclei[k] < 1 || store.SlotNuclei[k] > MaxNuclei) {
    store.SlotHeight[k] = 0;
    store.SlotNuclei[k] = 0;
    return StartResult::BadNuclei;
  }

  store.SlotMode[k] = conditions.mode;
  const bool cylindrite = conditions.mode == store::SlotMode::Cylindrite;
  if (!cylindrite) store.SlotHeight[k] = 0;
  if (cylindrite) {
    store.SlotHeight[k] = conditions.height;
    if (store.SlotHeight[k] < 1 || store.SlotHeight[k] > MaxNeedleHeight) {
      store.SlotHeight[k] = 0;
      store.SlotNuclei[k] = 0;
      return StartResult::BadHeight;
    }
  }

  field.FieldScale = conditions.fieldScale;
  field.FieldSize = FieldSizeOf(field.FieldScale);
  store.SlotCells[k] = FieldCellsOf(field.FieldScale);
  store.SlotMaxSteps[k] = StepLimitOf(field.FieldScale);

  field.ClearGrid();

  const int n = store.SlotNuclei[k];
  for (int j = 1; j <= n; ++j) {
    field.NucleusX[j] = generator.RandomBelow(field.FieldSize);
    field.NucleusY[j] = generator.RandomBelow(field.FieldSize);
    if (cylindrite) field.NucleusAngle[j] = generator.RandomBelow(31416) * 0.0001;
  }

  store.SlotShape[k] = cylindrite ? store.SlotHeight[k] * 2.0 : Pi;
  store.StepIndex = store::FirstStep;
  store.SlotTime[k][store.StepIndex] = store.StepIndex * store::TimeUnit;
  store.CrystalCount = 0;
  return StartResult::Accepted;
}

}  // namespace polycryst::sim
