// Points and steps per second of the growth step on four workloads, the plain step
// ("reference") beside the fast one on 1, 2, 4 and 8 threads. Each iteration is a run
// started as the window starts it: the whole run for the light workloads, its first 40
// steps for the heavy ones.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "runs/experiment.hpp"
#include "sim/colours.hpp"
#include "sim/fast_growth.hpp"
#include "sim/growth.hpp"
#include "sim/start.hpp"
#include "store/slots.hpp"

namespace {

using namespace polycryst;

struct Workload {
  store::SlotMode mode;
  int nuclei;
  int height;
  int fieldScale;
  int steps;  // timed steps of each run
};

// Sampled points per step: 2N(floor(pi/dtheta)+1) for spherulites, 2N(8h-7) for cylindrites.
double PointsPerStep(const Workload& w) {
  if (w.mode == store::SlotMode::Cylindrite) return 2.0 * w.nuclei * (8 * w.height - 7);
  const double dtheta = std::pow(w.nuclei, 0.33) * sim::AngleCoefficient(w.fieldScale);
  int angles = 0;
  for (double theta = 0.0; theta <= sim::Pi; theta += dtheta) ++angles;
  return 2.0 * w.nuclei * angles;
}

// threads 0: the plain step. Each iteration times the first w.steps steps of a fresh run
// (fewer if it ends), so that every column times the same steps; the time shown is that
// of an iteration, "ms_per_step" the mean time of a step.
void GrowthSteps(benchmark::State& state, Workload w) {
  const int threads = static_cast<int>(state.range(0));
  std::unique_ptr<sim::FastGrowth> fast = threads > 0 ? std::make_unique<sim::FastGrowth>(threads) : nullptr;
  runs::Experiment experiment(1);
  store::SlotStore& store = experiment.MutableStore();
  sim::Field& field = experiment.MutableField();
  const sim::RunConditions conditions{w.mode, w.nuclei, w.height, w.fieldScale, sim::Plate::Off};
  std::int64_t steps = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    experiment.StartUp();
    if (experiment.Start(conditions) != sim::StartResult::Accepted) {
      state.SkipWithError("the run did not start");
      break;
    }
    int done = 0;
    const auto begin = std::chrono::steady_clock::now();
    while (done < w.steps && !experiment.AtEnd()) {
      benchmark::DoNotOptimize(fast ? fast->Step(field, store, 1, conditions.plate)
                                    : sim::GrowthStep(field, store, 1, conditions.plate));
      ++done;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(elapsed.count());
    seconds += elapsed.count();
    steps += done;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(steps) * PointsPerStep(w)));
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
  state.counters["ms_per_step"] = steps > 0 ? 1000.0 * seconds / static_cast<double>(steps) : 0.0;
}

// The four workloads, each with the plain step and the fast one on 1, 2, 4 and 8 threads.
const int registered = [] {
  const std::pair<const char*, Workload> workloads[] = {
      {"GrowthSteps/spherulite_N25_1000", {store::SlotMode::Spherulite, 25, 0, 2, 2000}},
      {"GrowthSteps/spherulite_N2500_2000", {store::SlotMode::Spherulite, 2500, 0, 4, 40}},
      {"GrowthSteps/spherulite_N1_2000", {store::SlotMode::Spherulite, 1, 0, 4, 2000}},
      {"GrowthSteps/cylindrite_N2500_h180_2000", {store::SlotMode::Cylindrite, 2500, 180, 4, 40}}};
  for (const auto& [name, w] : workloads) {
    benchmark::RegisterBenchmark(name, GrowthSteps, w)
        ->ArgName("threads")
        ->DenseRange(0, 2)
        ->Arg(4)
        ->Arg(8)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
