/*
 * Helpers over the slot store: emptying a slot's recorded run, copying one slot between stores,
 * finding the first slot with no recorded steps, and the display text of a status word. ClearSlot
 * and CopySlot do nothing when either slot number is outside 1..SlotCount.
 */
#include "store/slots.hpp"

#include <algorithm>

namespace polycryst::store {

void ClearSlot(SlotStore& store, int k) {
  if (!IsSlotNumber(k)) return;
  // Clamped so a bad stored step limit cannot index past a series row; 2500 clears steps 1..2000.
  // Step 0 of each series is left as is.
  const int last = std::clamp(store.SlotMaxSteps[k], 0, MaxStepLimit);
  for (int i = 1; i <= last; ++i) {
    store.SlotTime[k][i] = 0.0;
    store.SlotRate[k][i] = 0.0;
    store.SlotRateSmooth[k][i] = 0.0;
    store.SlotX[k][i] = 0.0;
  }
  store.SlotAvramiN[k] = 0.0;
  store.SlotLogK[k] = 0.0;
  store.SlotPeakStep[k] = 0;
  store.SlotSteps[k] = 0;
  store.SlotHeight[k] = 0;
  store.SlotNuclei[k] = 0;
  store.SlotNucleationRate[k] = 0.0;
}

void CopySlot(const SlotStore& from, int k, SlotStore& to, int j) {
  if (!IsSlotNumber(k) || !IsSlotNumber(j)) return;
  // Each member is a per-slot array, so a series member copies its whole row of StepEntries
  // values.
  const auto copy = [&](auto member) { (to.*member)[j] = (from.*member)[k]; };
  copy(&SlotStore::SlotNuclei);
  copy(&SlotStore::SlotNucleationRate);
  copy(&SlotStore::SlotMode);
  copy(&SlotStore::SlotHeight);
  copy(&SlotStore::SlotCells);
  copy(&SlotStore::SlotMaxSteps);
  copy(&SlotStore::SlotShape);
  copy(&SlotStore::SlotSteps);
  copy(&SlotStore::SlotPeakStep);
  copy(&SlotStore::SlotPeakRate);
  copy(&SlotStore::SlotShown);
  copy(&SlotStore::SlotAvramiN);
  copy(&SlotStore::SlotLogK);
  copy(&SlotStore::SlotX);
  copy(&SlotStore::SlotRate);
  copy(&SlotStore::SlotTime);
  copy(&SlotStore::SlotRateSmooth);
}

int FirstFreeSlot(const SlotStore& store) {
  for (int s = 1; s <= SlotCount; ++s) {
    // A slot counts as free by its step count here, not by HoldsRun.
    if (store.SlotSteps[s] == 0) return s;
  }
  return 0;
}

std::string_view StatusWordText(StatusWord word) {
  switch (word) {
    case StatusWord::Ready: return "Ready";
    case StatusWord::Started: return "Started";
    case StatusWord::Halted: return "Halted";
    case StatusWord::Resumed: return "resumed";
    case StatusWord::Finished: return "Finished";
    case StatusWord::None: break;
  }
  return "";
}

}  // namespace polycryst::store
