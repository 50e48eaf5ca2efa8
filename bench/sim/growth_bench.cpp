// Points and steps per second of the growth step on four workloads, the plain step
// ("reference", threads:0) beside the fast one on 1, 2, 4 and 8 threads. Each iteration
// is a whole run started as the window starts it. Counters: ns per sampled point (all
// the points of the steps) and per computed point (those outside dead chunks).
// MinimalKernel is the floor the fast step is held to: the points of one step in the
// middle of the run, computed and tested against an occupancy bit map of the field,
// nothing else.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
  const double sampled = static_cast<double>(steps) * PointsPerStep(w);
  state.SetItemsProcessed(static_cast<std::int64_t>(sampled));
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
  state.counters["ms_per_step"] = steps > 0 ? 1000.0 * seconds / static_cast<double>(steps) : 0.0;
  state.counters["ns_per_point"] = sampled > 0 ? 1e9 * seconds / sampled : 0.0;
  if (fast && fast->ComputedPoints() > 0) {
    state.counters["ns_per_computed"] = 1e9 * seconds / static_cast<double>(fast->ComputedPoints());
    state.counters["computed_share"] = static_cast<double>(fast->ComputedPoints()) / sampled;
  }
}

// The minimal kernel: the cells of a step's points (wrapped at the edge) and one bit each
// from the occupancy map, four points a time with AVX2 gathers; the count of free cells
// keeps the compiler from dropping the work. Nothing is claimed.
#if defined(__x86_64__)
__attribute__((target("avx2"))) std::int64_t KernelPoints(const double* px, const double* py, std::int64_t n,
                                                          const std::int32_t* bits, int size, int shift) {
  const __m128i sizes = _mm_set1_epi32(size);
  const __m128i zero = _mm_setzero_si128();
  __m128i free = zero;
  for (std::int64_t q = 0; q + 4 <= n; q += 4) {
    __m128i x = _mm256_cvttpd_epi32(_mm256_loadu_pd(px + q));
    __m128i y = _mm256_cvttpd_epi32(_mm256_loadu_pd(py + q));
    x = _mm_add_epi32(x, _mm_and_si128(sizes, _mm_cmplt_epi32(x, zero)));
    x = _mm_sub_epi32(x, _mm_andnot_si128(_mm_cmplt_epi32(x, sizes), sizes));
    y = _mm_add_epi32(y, _mm_and_si128(sizes, _mm_cmplt_epi32(y, zero)));
    y = _mm_sub_epi32(y, _mm_andnot_si128(_mm_cmplt_epi32(y, sizes), sizes));
    const __m128i cell = _mm_or_si128(_mm_sll_epi32(x, _mm_cvtsi32_si128(shift)), y);
    const __m128i word = _mm_i32gather_epi32(bits, _mm_srli_epi32(cell, 5), 4);
    const __m128i bit = _mm_and_si128(_mm_srlv_epi32(word, _mm_and_si128(cell, _mm_set1_epi32(31))), _mm_set1_epi32(1));
    free = _mm_add_epi32(free, _mm_xor_si128(bit, _mm_set1_epi32(1)));
  }
  alignas(16) std::int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), free);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}
#endif

void MinimalKernel(benchmark::State& state, Workload w) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  // The field in the middle of the run, as the fast step left it.
  runs::Experiment experiment(1);
  const sim::RunConditions conditions{w.mode, w.nuclei, w.height, w.fieldScale, sim::Plate::Off};
  if (experiment.Start(conditions) != sim::StartResult::Accepted) {
    state.SkipWithError("the run did not start");
    return;
  }
  int total = 0;
  while (experiment.Step() && !experiment.AtEnd()) ++total;
  experiment.StartUp();
  (void)experiment.Start(conditions);
  for (int t = 0; t < total / 2; ++t) experiment.Step();
  const sim::Field& field = experiment.Field();
  const int size = field.FieldSize;
  int shift = 0;
  while ((1 << shift) < size) ++shift;
  std::vector<std::int32_t> bits(((std::size_t{1} << (2 * shift)) + 31) / 32, 0);
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      if (field.Cell(x, y) != 0) {
        const std::uint32_t cell = static_cast<std::uint32_t>(x) << shift | static_cast<std::uint32_t>(y);
        bits[cell >> 5] |= static_cast<std::int32_t>(1u << (cell & 31));
      }
    }
  }
  // The next step's points, both sides, as coordinates.
  const double r = (total / 2 + 1) * store::TimeUnit;
  std::vector<double> px, py;
  for (int j = 1; j <= w.nuclei; ++j) {
    const double x = field.NucleusX[j], y = field.NucleusY[j];
    if (w.mode == store::SlotMode::Spherulite) {
      const double dtheta = std::pow(w.nuclei, 0.33) * sim::AngleCoefficient(w.fieldScale);
      for (double theta = 0.0; theta <= sim::Pi; theta += dtheta) {
        const double dx = std::cos(theta) * r, dy = -std::sin(theta) * r;
        px.insert(px.end(), {x + dx, x - dx});
        py.insert(py.end(), {y + dy, y - dy});
      }
    } else {
      const double a = field.NucleusAngle[j], ca = std::cos(a), sa = std::sin(a);
      for (int m = 0; m <= 8 * w.height - 8; ++m) {
        const double ax = x + m / 8.0 * ca, ay = y + m / 8.0 * sa;
        px.insert(px.end(), {ax - r * sa, ax + r * sa});
        py.insert(py.end(), {ay + r * ca, ay - r * ca});
      }
    }
  }
  // Nucleus by nucleus the points lie together, as the fast step walks them.
  const auto n = static_cast<std::int64_t>(px.size());
  std::int64_t points = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(KernelPoints(px.data(), py.data(), n, bits.data(), size, shift));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    seconds += elapsed.count();
    points += n;
  }
  state.SetItemsProcessed(points);
  state.counters["ns_per_point"] = 1e9 * seconds / static_cast<double>(points);
#else
  state.SkipWithError("x86-64 only");
  (void)w;
#endif
}

// The four workloads, each with the plain step and the fast one on 1, 2, 4 and 8 threads.
const int registered = [] {
  const std::pair<const char*, Workload> workloads[] = {
      {"spherulite_N25_1000", {store::SlotMode::Spherulite, 25, 0, 2, 2000}},
      {"spherulite_N2500_2000", {store::SlotMode::Spherulite, 2500, 0, 4, 2000}},
      {"spherulite_N1_2000", {store::SlotMode::Spherulite, 1, 0, 4, 2000}},
      {"cylindrite_N2500_h180_2000", {store::SlotMode::Cylindrite, 2500, 180, 4, 2000}}};
  for (const auto& [name, w] : workloads) {
    benchmark::RegisterBenchmark((std::string("GrowthSteps/") + name).c_str(), GrowthSteps, w)
        ->ArgName("threads")
        ->DenseRange(0, 2)
        ->Arg(4)
        ->Arg(8)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("MinimalKernel/") + name).c_str(), MinimalKernel, w)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
