#pragma once
// Which of the window's controls can be used in each phase of a run. The handlers that
// start, halt, resume and finish a run set these controls from this one table.

#include <array>
#include <cstddef>

namespace polycryst::ui {

// Ready lasts from start-up until the first run ends; clearing slots leaves a finished
// window finished.
enum class RunPhase { Ready, Running, Halted, Finished };
inline constexpr std::size_t RunPhaseCount = 4;

// The controls the phase decides. The eight slot radios are one entry, each following
// its own slot.
enum class RunControl {
  Start,
  NucleiEntry,
  Quit,
  Exit,
  ClearAll,
  HaltResume,
  ClearGraph,
  SlotRadios,
  ClearOne,
  PlateOff,
  PlateOn,
  Spherulites,
  Cylindrites,
  HeightEntry,
  Field500,
  Field1000,
  Field2000,
  Timer,  // steps the run
};
inline constexpr std::size_t RunControlCount = 18;

enum class Enabled : unsigned char {
  No,
  Yes,
  ForCylindrites,  // while the cylindrite mode is chosen: spherulites have no height
  ForEmptySlot,    // a slot radio, while its slot holds no run
};

struct RunControlUse {
  RunControl control;
  std::array<Enabled, RunPhaseCount> in;  // by RunPhase
};

// In the order the handlers set them, which decides where the keyboard focus goes: a
// focused control that goes off passes the focus on to the next usable one in Tab
// order. Start and the nuclei entry go off before Halt/Resume comes on, so that starting
// passes the focus on to the page tabs; Exit comes on before Halt/Resume goes off and
// the controls between them in Tab order after it, so that a run ending under the focus
// of Halt/Resume passes it to Exit.
inline constexpr std::array<RunControlUse, RunControlCount> RunPhaseTable = [] {
  using enum Enabled;
  using C = RunControl;
  return std::array<RunControlUse, RunControlCount>{{
      //                 Ready           Running  Halted  Finished
      {C::Start,        {Yes,            No,      No,     Yes}},
      {C::NucleiEntry,  {Yes,            No,      No,     Yes}},
      {C::Quit,         {Yes,            No,      Yes,    No}},
      {C::Exit,         {Yes,            No,      Yes,    Yes}},
      {C::ClearAll,     {Yes,            No,      No,     Yes}},
      {C::HaltResume,   {No,             Yes,     Yes,    No}},
      {C::ClearGraph,   {Yes,            No,      No,     Yes}},
      {C::SlotRadios,   {ForEmptySlot,   No,      No,     ForEmptySlot}},
      {C::ClearOne,     {Yes,            No,      No,     Yes}},
      {C::PlateOff,     {Yes,            No,      No,     Yes}},
      {C::PlateOn,      {Yes,            No,      No,     Yes}},
      {C::Spherulites,  {Yes,            No,      No,     Yes}},
      {C::Cylindrites,  {Yes,            No,      No,     Yes}},
      {C::HeightEntry,  {ForCylindrites, No,      No,     ForCylindrites}},
      {C::Field500,     {Yes,            No,      No,     Yes}},
      {C::Field1000,    {Yes,            No,      No,     Yes}},
      {C::Field2000,    {Yes,            No,      No,     Yes}},
      {C::Timer,        {No,             Yes,     No,     No}},
  }};
}();

static_assert(
    [] {
      for (std::size_t i = 0; i < RunControlCount; ++i) {
        if (RunPhaseTable[i].control != static_cast<RunControl>(i)) return false;
      }
      return true;
    }(),
    "each control once, in the order of RunControl");

}  // namespace polycryst::ui
