// A field picture as PNG: the toolkit's encoder (the web build's, and the reports') beside
// libpng at its defaults (the native batch tool's), on the pictures of
// `--field 500 spherulite:25` and `cylindrite:100:40`. Counter: the file's size.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.hpp"
#include "batch/png_writer.hpp"
#include "toolkit/png_encoder.hpp"

namespace {

using namespace polycryst;

// The picture of slot 1 after the batch's runs.
std::shared_ptr<const toolkit::Picture> FieldPicture(std::vector<std::string_view> args) {
  const batch::ParseResult parsed = batch::ParseArguments(args);
  auto b = std::make_unique<batch::Batch>();
  std::string error;
  if (!parsed.options || !b->Run(*parsed.options, error)) return nullptr;
  return std::make_shared<const toolkit::Picture>(b->SlotPicture(1));
}

void Encode(benchmark::State& state, const std::shared_ptr<const toolkit::Picture>& picture, bool libpng) {
  if (!picture) {
    state.SkipWithError("the batch did not run");
    return;
  }
  std::string bytes;
  std::string error;
  for (auto _ : state) {
    if (libpng) {
      batch::EncodePng(*picture, bytes, error);
    } else {
      bytes = toolkit::EncodePng(*picture);
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

const int registered = [] {
  const std::pair<const char*, std::shared_ptr<const toolkit::Picture>> pictures[] = {
      {"spherulite_N25_500", FieldPicture({"--field", "500", "spherulite:25"})},
      {"cylindrite_N100_h40_1000", FieldPicture({"cylindrite:100:40"})}};
  for (const auto& [name, picture] : pictures) {
    for (const bool libpng : {false, true}) {
      benchmark::RegisterBenchmark((std::string(libpng ? "Libpng/" : "Toolkit/") + name).c_str(), Encode, picture,
                                   libpng)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
