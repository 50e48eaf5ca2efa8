#pragma once
// The simulation as the program's start-up leaves it, for tests that drive the growth
// steps themselves: the experiment's slot store, field and generator, open to the test.

#include <array>
#include <initializer_list>
#include <memory>

#include "runs/experiment.hpp"
#include "sim/start.hpp"

namespace polycryst::testing {

struct Core {
  std::unique_ptr<runs::Experiment> experiment;
  store::SlotStore& store;
  sim::Field& field;
  sim::Generator& generator;
  int fieldScale;

  // Any fieldScale is taken here; Start refuses one the program does not have.
  explicit Core(int scale = 2)
      : experiment(std::make_unique<runs::Experiment>(1)),
        store(experiment->MutableStore()),
        field(experiment->MutableField()),
        generator(experiment->MutableGenerator()),
        fieldScale(scale) {
    experiment->ChooseFieldScale(scale);
  }

  sim::StartResult Start(int nuclei, store::SlotMode mode = store::SlotMode::Spherulite, int height = 25) {
    return sim::StartRun(store, field, generator, {mode, nuclei, height, fieldScale, sim::Plate::Off});
  }

  sim::StartResult StartSporadic(double rate) {
    sim::RunConditions conditions{store::SlotMode::Sporadic, 0, 0, fieldScale, sim::Plate::Off};
    conditions.rate = rate;
    return sim::StartRun(store, field, generator, conditions);
  }

  // Starts slot 1 with nuclei placed by hand instead of by the generator.
  void StartWithNuclei(std::initializer_list<std::array<int, 2>> at,
                       store::SlotMode mode = store::SlotMode::Spherulite, int height = 0, double angle = 0.0) {
    Start(static_cast<int>(at.size()), mode, height);
    int j = 1;
    for (auto [x, y] : at) {
      field.NucleusX[j] = x;
      field.NucleusY[j] = y;
      field.NucleusAngle[j] = angle;
      ++j;
    }
  }
};

}  // namespace polycryst::testing
