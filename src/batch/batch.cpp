/*
 * Drives polycryst-batch from argument parsing to the last byte written. Batch::Run either runs
 * every RUN in turn in one shared experiment, filling slots, pictures and records, or, with
 * repeats, hands over to RunRepeats, which spreads (RUN, repeat) jobs over threads with RunLabJobs
 * and copies each RUN's first repeat into the slots and the report's pictures and series. Outputs
 * lists each requested file with a closure that makes its bytes from the finished Batch.
 * RunAndWrite resolves and checks every target first, then runs, writes the files in order and
 * writes standard output last.
 */
#include "batch/batch.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>

#include "analysis/export.hpp"
#include "analysis/figures.hpp"
#include "analysis/lab.hpp"
#include "analysis/summary.hpp"
#include "batch/output_file.hpp"
#include "batch/png_writer.hpp"
#include "batch/report.hpp"
#include "sim/thread_pool.hpp"
#include "toolkit/svg_canvas.hpp"

namespace polycryst::batch {

namespace {

// The options are checked before anything runs, so a start fails only if they were not.
std::string StartFailure(sim::StartResult result) {
  switch (result) {
    case sim::StartResult::SlotHoldsRun: return "no free slot for another run";
    case sim::StartResult::BadFieldScale: return "the field size must be 500, 1000 or 2000";
    case sim::StartResult::BadNuclei: return "the number of nuclei must be 1 to 2500";
    case sim::StartResult::BadHeight: return "the cylindrite height must be 1 to 180";
    case sim::StartResult::BadRate: return "the nucleation rate must be 0.1 to 100";
    // Accepted gives an empty text; callers call this only on a refusal.
    case sim::StartResult::Accepted: break;
  }
  return {};
}

}  // namespace

bool Batch::Run(const BatchOptions& options, std::string& error) {
  // A repeat count of 1 or less takes the single-experiment path below.
  if (options.repeats > 1) return RunRepeats(options, error);
  experiment_.SetFitLimits(options.fitFrom, options.fitLimit);
  experiment_.SetThreads(options.threads);
  experiment_.UsePlainStep(options.plainStep);
  // The generator is seeded once here; each later run continues it.
  experiment_.Seed(options.seed);
  for (const RunSpec& run : options.runs) {
    // The slot is read before the run starts, so its picture is stored under the number the run
    // fills.
    const int k = experiment_.Store().CurrentSlot;
    const sim::StartResult result = experiment_.RunToEnd(run);
    if (result != sim::StartResult::Accepted) {
      error = StartFailure(result);
      return false;
    }
    // pictures_ is indexed by slot number, as SlotPicture(k) reads it.
    pictures_[k] = experiment_.Picture();
  }
  // The runs stand in slots 1, 2, ... in their order; only the first starts from the seed.
  for (std::size_t j = 0; j < options.runs.size(); ++j) {
    const int k = static_cast<int>(j) + 1;
    // Each record has repeat 1 and takes its figures from the slot after all runs have finished.
    records_.push_back({k, 1, j == 0 ? std::optional(options.seed) : std::nullopt, options.runs[j],
                        analysis::SummaryFigures(Store(), k)});
  }
  return true;
}

analysis::LabSetup LabOf(const BatchOptions& options) {
  analysis::LabSetup lab;
  // Each RUN becomes one lab line, in command-line order.
  for (const RunSpec& run : options.runs) lab.lines.push_back({run, 0});
  lab.repeats = options.repeats;
  lab.seed = options.seed;
  lab.fitFrom = options.fitFrom;
  lab.fitLimit = options.fitLimit;
  return lab;
}

bool RunLabJobs(const analysis::LabSetup& lab, int threads, bool plainStep, std::vector<RunRecord>& records,
                std::string& error, const KeepJob& keep) {
  const int jobs = analysis::LabJobCount(lab);
  // The records are sized to the job count first, so each job writes only its own index; an empty
  // lab succeeds with no records.
  records.assign(static_cast<std::size_t>(jobs), RunRecord{});
  if (jobs == 0) return true;
  // 0 or fewer threads means the machine's count; the result is clamped to 1..jobs, e.g. 16
  // threads for 5 jobs gives 5.
  threads = std::clamp(threads > 0 ? threads : sim::MachineThreads(), 1, jobs);
  // next++ is atomic, so each job index goes to exactly one thread.
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::mutex failureMutex;
  std::string failure;
  sim::ThreadPool pool(threads);
  pool.Run(threads, [&](int) {
    try {
      // Each worker has its own one-thread experiment, so jobs share no store or generator.
      runs::Experiment e(1);
      e.UsePlainStep(plainStep);
      // A worker stops when the indices run out or another worker has set stop.
      for (int j = next++; j < jobs && !stop; j = next++) {
        analysis::LabJobResult result = analysis::RunLabJob(e, lab, j);
        if (result.start != sim::StartResult::Accepted) {
          // The reason is written under the lock because several workers may be refused at once;
          // the last one to write it is kept.
          const std::lock_guard lock(failureMutex);
          failure = StartFailure(result.start);
          stop = true;
          return;
        }
        // The record is moved into its own place; keep receives a reference to that stored copy.
        const RunRecord& record = records[static_cast<std::size_t>(j)] = std::move(result.record);
        if (keep) keep(e, record);
      }
    } catch (...) {
      // Setting stop before rethrowing makes the other workers leave their loops at their next
      // check.
      stop = true;
      throw;
    }
  });
  // A refusal gives the stored reason; records already filled stay in place.
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  return true;
}

bool Batch::RunRepeats(const BatchOptions& options, std::string& error) {
  // Only the fit limits are set on the shared experiment; the jobs run in their own experiments.
  experiment_.SetFitLimits(options.fitFrom, options.fitLimit);
  const analysis::LabSetup lab = LabOf(options);
  // Slots are filled only when every RUN fits in one; with more RUNs no slot or slot picture is
  // filled.
  const bool slots = options.runs.size() <= static_cast<std::size_t>(store::SlotCount);
  // Report pictures are kept only with a report and for at most MaxReportPictures RUNs.
  const int reportPictures =
      options.reportPath ? std::min(static_cast<int>(options.runs.size()), MaxReportPictures) : 0;
  linePictures_.assign(static_cast<std::size_t>(reportPictures), toolkit::Picture{});
  // Without a report lineSeries_ is empty, so the size check in keep skips it.
  lineSeries_.assign(options.reportPath ? options.runs.size() : 0, analysis::LabLineSeries{});
  // Each slot and picture is written by the one job that owns it.
  return RunLabJobs(lab, options.threads, options.plainStep, records_, error,
                    [&](const runs::Experiment& e, const RunRecord& record) {
                      // Only the first repeat of each RUN is kept; its run number is 1-based.
                      if (record.repeat != 1) return;
                      if (static_cast<std::size_t>(record.run) <= lineSeries_.size()) {
                        lineSeries_[static_cast<std::size_t>(record.run - 1)] =
                            analysis::LabLineSeriesOf(e.Store(), 1, record.conditions);
                      }
                      if (slots) {
                        // The job's run stands in its slot 1 and is copied into slot record.run of
                        // the shared store.
                        store::CopySlot(e.Store(), 1, experiment_.MutableStore(), record.run);
                        pictures_[record.run] = e.Picture();
                      }
                      if (record.run <= reportPictures) linePictures_[record.run - 1] = e.Picture();
                    });
}

// After repeats, these read the slots that keep copied in.
void Batch::WriteTable(std::ostream& out) const { analysis::WriteSummaryTsv(out, Store()); }

void Batch::WriteSeries(std::ostream& out) const { analysis::WriteSeriesCsv(out, Store()); }

std::string Batch::AvramiSvg() const { return analysis::AvramiFigureSvg(Store()); }

std::string Batch::RateSvg() const { return analysis::RateFigureSvg(Store()); }

namespace {

constexpr std::string_view Program = "polycryst-batch: ";

// One file the batch writes: the option that asked for it, what it holds (for
// messages), where, and how to make its bytes from the batch once it has run.
struct Output {
  std::string_view option;
  std::string what;
  std::string path;
  std::function<bool(Batch& batch, std::string& bytes, std::string& error)> make;
};

// PREFIX-name beside, or name inside a PREFIX that names a folder (ends with '/', or in
// . or ..): `--image pics/` writes pics/slot1.png, not a file named -slot1.png.
std::string PrefixedName(const std::string& prefix, std::string_view name) {
  // filename() of "pics/" is empty, giving "pics/slot1.png"; "." gives "./slot1.png"; "run" gives
  // "run-slot1.png".
  const std::filesystem::path last = std::filesystem::path(prefix).filename();
  if (last.empty()) return prefix + std::string(name);
  if (last == "." || last == "..") return prefix + "/" + std::string(name);
  return prefix + "-" + std::string(name);
}

std::vector<Output> Outputs(const BatchOptions& o) {
  std::vector<Output> outputs;
  // text adapts a producer that cannot fail to the make signature, leaving the error untouched.
  const auto text = [](auto produce) {
    return [produce](Batch& batch, std::string& bytes, std::string&) {
      bytes = produce(batch);
      return true;
    };
  };
  if (o.runsPath) {
    outputs.push_back(
        {"--runs", "the runs", *o.runsPath, text([](Batch& b) { return analysis::RunsCsv(b.Records()); })});
  }
  if (o.statsPath) {
    outputs.push_back({"--stats", "the statistics", *o.statsPath,
                       text([](Batch& b) { return analysis::StatsCsv(analysis::Summarise(b.Records())); })});
  }
  if (o.seriesPath) {
    outputs.push_back({"--series", "the series", *o.seriesPath, text([](Batch& b) {
                         std::ostringstream csv;
                         b.WriteSeries(csv);
                         return csv.str();
                       })});
  }
  // Only the first SlotCount runs have slots, so at most SlotCount images are written.
  const int slots = std::min(static_cast<int>(o.runs.size()), store::SlotCount);
  if (o.imagePrefix) {
    for (int k = 1; k <= slots; ++k) {
      outputs.push_back({"--image", "the picture of slot " + std::to_string(k),
                         PrefixedName(*o.imagePrefix, "slot" + std::to_string(k) + ".png"),
                         [k](Batch& b, std::string& bytes, std::string& error) {
                           return EncodePng(b.SlotPicture(k), bytes, error);
                         }});
    }
  }
  if (o.plotsPrefix) {
    outputs.push_back({"--plots", "the Avrami plot", PrefixedName(*o.plotsPrefix, "avrami.svg"),
                       text([](Batch& b) { return b.AvramiSvg(); })});
    outputs.push_back({"--plots", "the X and dX/dt plot", PrefixedName(*o.plotsPrefix, "rate.svg"),
                       text([](Batch& b) { return b.RateSvg(); })});
  }
  if (o.reportPath) {
    // The options are captured by value, since the closure runs after Outputs returns.
    outputs.push_back({"--report", "the report", *o.reportPath, [o](Batch& b, std::string& bytes, std::string& error) {
                         return MakeReport(o, b, bytes, error);
                       }});
  }
  return outputs;
}

// Two outputs that write one file or stream would leave only the last, or mix the two;
// which ones is in the message.
std::string SameFileError(const std::vector<Output>& outputs, const std::vector<OutputTarget>& targets,
                          const BatchOptions& o) {
  // Maps an option back to the text given for it; --plots is the fallback branch.
  const auto given = [&](std::string_view option) {
    return option == "--runs"     ? *o.runsPath
           : option == "--stats"  ? *o.statsPath
           : option == "--series" ? *o.seriesPath
           : option == "--image"  ? *o.imagePrefix
           : option == "--report" ? *o.reportPath
                                  : *o.plotsPrefix;
  };
  // Every pair is compared, and only the first clash found is reported.
  for (std::size_t a = 0; a < outputs.size(); ++a) {
    for (std::size_t b = a + 1; b < outputs.size(); ++b) {
      if (!SameTarget(targets[a], targets[b])) continue;
      // The message says standard output instead of a path when either side writes to it.
      const bool standardOutput = outputs[a].path == StandardOutput || outputs[b].path == StandardOutput;
      return std::string(outputs[a].option) + " " + Quote(given(outputs[a].option)) + " and " +
             std::string(outputs[b].option) + " " + Quote(given(outputs[b].option)) + " both write " +
             (standardOutput ? std::string("standard output") : Quote(outputs[b].path));
    }
  }
  return {};
}

// A system's or library's text in one line.
std::string OneLine(std::string_view text) {
  std::string line(text);
  // Line breaks become spaces so that each message stays on one line.
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

int WriteStandardOutput(std::ostream& out, std::ostream& err, std::string_view text) {
  // errno is cleared so that a value found after the failure comes from this write; otherwise
  // "write error" is shown.
  errno = 0;
  out << text;
  out.flush();
  // The stream state is checked after the flush, so a failure at flush time counts too.
  if (out) return 0;
  const int code = errno;
  err << Program << "cannot write to standard output: " << (code != 0 ? std::strerror(code) : "write error") << '\n';
  return 1;
}

std::string CannotWrite(const Output& output, const std::string& reason) {
  return std::string(Program) + "cannot write " + output.what + " to " + Quote(output.path) + ": " + OneLine(reason) +
         '\n';
}

// The batch's outputs, after it ran, in their order; false after the one line of the first
// that fails, and then nothing after it is written. A CSV for standard output is kept
// for the end, where it stands instead of the table.
bool WriteOutputs(const std::vector<Output>& outputs, Batch& batch, std::optional<std::string>& standardOutput,
                  std::ostream& err) {
  for (const Output& output : outputs) {
    std::string bytes;
    std::string error;
    // On the first failure nothing more is written; files written before it remain.
    if (!output.make(batch, bytes, error)) {
      err << Program << "cannot make " << output.what << ": " << OneLine(error) << '\n';
      return false;
    }
    if (output.path == StandardOutput) {
      standardOutput = std::move(bytes);
    } else if (!WriteWholeFile(output.path, bytes, error)) {
      err << CannotWrite(output, error);
      return false;
    }
  }
  return true;
}

int RunAndWrite(const BatchOptions& options, std::ostream& out, std::ostream& err) {
  const std::vector<Output> outputs = Outputs(options);
  // Every target is looked at before anything runs: a name that cannot be written costs
  // no runs and leaves the other files as they were.
  std::vector<OutputTarget> targets(outputs.size());
  std::vector<std::string> refusals(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].path == StandardOutput) {
      targets[i] = DescriptorTarget(1);  // standard output
    } else {
      // FindTarget fills the refusal reason for a path that cannot be written.
      FindTarget(outputs[i].path, targets[i], refusals[i]);
    }
  }
  // A clash exits with 2, as an argument error, and is checked before the refusals, which give 1.
  if (const std::string clash = SameFileError(outputs, targets, options); !clash.empty()) {
    err << Program << clash << '\n';
    return 2;
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!refusals[i].empty()) {
      err << CannotWrite(outputs[i], refusals[i]);
      return 1;
    }
  }

  auto batch = std::make_unique<Batch>();
  std::string error;
  if (!batch->Run(options, error)) {
    err << Program << error << '\n';
    return 1;
  }
  std::optional<std::string> standardOutput;
  if (!WriteOutputs(outputs, *batch, standardOutput, err)) return 1;
  // Without a CSV for standard output, the table goes there: the statistics table with repeats,
  // the summary table otherwise.
  if (!standardOutput) {
    if (options.repeats > 1) {
      standardOutput = analysis::StatsTable(analysis::Summarise(batch->Records()));
    } else {
      std::ostringstream table;
      batch->WriteTable(table);
      standardOutput = table.str();
    }
  }
  return WriteStandardOutput(out, err, *standardOutput);
}

}  // namespace

int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                   const LabReader& readLab) {
  try {
    // Order: parse errors (2), then help, version, report verification, and finally the run.
    const ParseResult parsed = ParseArguments(args, readLab);
    if (!parsed.options) {
      err << Program << parsed.error << '\n';
      return 2;
    }
    if (parsed.options->help) return WriteStandardOutput(out, err, UsageText());
    if (parsed.options->version) return WriteStandardOutput(out, err, VersionText());
    if (!parsed.options->verifyPaths.empty()) return VerifyReports(*parsed.options, out, err);
    return RunAndWrite(*parsed.options, out, err);
  } catch (const std::bad_alloc&) {
    err << Program << "out of memory\n";
  } catch (const std::exception& e) {
    err << Program << OneLine(e.what()) << '\n';
  }
  // Both exception paths end here with status 1.
  return 1;
}

}  // namespace polycryst::batch
