#pragma once
// Setting up a run in the current slot: the checks of the conditions, the slot's fixed
// parameters, the cleared field and the nuclei scattered by the generator.

#include <cstdint>

#include "sim/field.hpp"
#include "sim/generator.hpp"
#include "store/slots.hpp"

namespace polycryst::sim {

// The conditions of a run as the student sets them.
struct RunConditions {
  store::SlotMode mode = store::SlotMode::Spherulite;
  int nuclei = 25;     // 1..MaxNuclei
  int height = 0;      // cylindrites only: 1..MaxNeedleHeight
  int fieldScale = 2;  // 1, 2 or 4: a field of 500, 1000 or 2000 cells square
  Plate plate = Plate::Off;  // colours the picture only; the crystals grow the same
  // Sporadic only: nuclei born per 10^6 cells per time unit, MinNucleationRate..MaxNucleationRate.
  // The nuclei of a sporadic run are born during it: nuclei and height are not read.
  double rate = 0.0;
  friend bool operator==(const RunConditions&, const RunConditions&) = default;
};

// Which check a start failed, in the order they are made.
enum class StartResult {
  Accepted,       // the slot holds the new run
  SlotHoldsRun,   // the current slot is taken (or is no slot): nothing changed
  BadFieldScale,  // not 1, 2 or 4: nothing changed
  BadNuclei,      // outside 1..MaxNuclei: the slot stays empty
  BadHeight,      // a cylindrite outside 1..MaxNeedleHeight: the slot stays empty, its mode recorded
  BadRate,        // a sporadic rate outside MinNucleationRate..MaxNucleationRate: as BadHeight
};

// Starts a run in store.CurrentSlot. The number of nuclei is checked before the mode is
// read (a sporadic run's rate instead); the height only for cylindrites. Nucleation draws
// x, y and, for cylindrites, the needle angle nucleus by nucleus, so the same conditions
// after the same seed give the same pattern. A sporadic run starts with no nucleus: its
// nuclei are born during the growth steps (sim/nucleation.hpp).
StartResult StartRun(store::SlotStore& store, Field& field, Generator& generator, const RunConditions& conditions);

}  // namespace polycryst::sim
