#include "batch/batch.hpp"

#include <cstdio>
#include <fstream>
#include <ostream>

#include "analysis/avrami.hpp"
#include "analysis/export.hpp"
#include "batch/png_writer.hpp"

namespace polycryst::batch {

namespace {

// The options are checked before anything runs, so a start fails only if they were not.
std::string StartFailure(sim::StartResult result) {
  switch (result) {
    case sim::StartResult::SlotHoldsRun: return "no free slot for another run";
    case sim::StartResult::BadFieldScale: return "the field size must be 500, 1000 or 2000";
    case sim::StartResult::BadNuclei: return "the number of nuclei must be 1 to 2500";
    case sim::StartResult::BadHeight: return "the cylindrite height must be 1 to 180";
    case sim::StartResult::Accepted: break;
  }
  return {};
}

}  // namespace

bool Batch::Run(const BatchOptions& options, std::string& error) {
  experiment_.SetFitUpperLimit(options.fitLimit);
  experiment_.SetThreads(options.threads);
  for (const RunSpec& run : options.runs) {
    const int k = experiment_.Store().CurrentSlot;
    const sim::StartResult result = experiment_.RunToEnd(run);
    if (result != sim::StartResult::Accepted) {
      error = StartFailure(result);
      return false;
    }
    pictures_[k] = experiment_.Picture();
  }
  for (int k = 1; k <= store::SlotCount; ++k) {
    if (Store().SlotNuclei[k] != 0) analysis::FitAvramiSlot(experiment_.MutableStore(), k);
  }
  return true;
}

void Batch::WriteTable(std::ostream& out) const { analysis::WriteSummaryTsv(out, Store()); }

void Batch::WriteSeries(std::ostream& out) const { analysis::WriteSeriesCsv(out, Store()); }

int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const ParseResult parsed = ParseArguments(args);
  if (!parsed.options) {
    err << "polycryst-batch: " << parsed.error << '\n';
    return 2;
  }
  const BatchOptions& options = *parsed.options;
  if (options.help) {
    out << UsageText();
    return 0;
  }

  Batch batch;
  std::string error;
  if (!batch.Run(options, error)) {
    err << "polycryst-batch: " << error << '\n';
    return 1;
  }
  batch.WriteTable(out);
  out.flush();

  int status = out ? 0 : 1;
  if (options.seriesPath) {
    std::ofstream file(*options.seriesPath, std::ios::binary);
    if (file) batch.WriteSeries(file);
    file.close();
    if (!file) {
      err << "polycryst-batch: cannot write the series to " << *options.seriesPath << '\n';
      status = 1;
    }
  }
  if (options.imagePrefix) {
    for (int k = 1; k <= store::SlotCount; ++k) {
      if (batch.Store().SlotNuclei[k] == 0) continue;
      const std::string path = *options.imagePrefix + "-slot" + std::to_string(k) + ".png";
      if (!WritePng(path, batch.SlotPicture(k), error)) {
        err << "polycryst-batch: cannot write " << path << ": " << error << '\n';
        status = 1;
      }
    }
  }
  return status;
}

}  // namespace polycryst::batch
