/*
 * Builds a lab report from a finished batch, and checks existing reports by running their labs
 * again. MakeReport puts the options and the batch's records, line series and pictures into a
 * LabReport and renders it as HTML. VerifyReports takes the paths in order. Check reads each file
 * with a size cap, parses its lab data, reruns the lab, rebuilds the plots and asks FirstMismatch
 * where the page differs. Each verdict becomes a CSV row, written and flushed before the next file
 * is read.
 */
#include "batch/report.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "batch/batch.hpp"
#include "batch/png_writer.hpp"
#include "toolkit/svg_canvas.hpp"
#include "toolkit/utf8.hpp"
#include "version.hpp"

namespace polycryst::batch {

namespace {

// A report is a few MiB at most; a file much larger is none.
constexpr std::size_t MaxReportBytes = std::size_t{64} << 20;
constexpr std::string_view Program = "polycryst-batch: ";

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  // If localtime_r fails, the buffer stays empty, so the report's date is blank rather than
  // garbage.
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}


// The file's bytes, or the reason why not.
bool ReadReport(const std::string& path, std::string& html, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "is a directory";
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    // Reading one byte past the limit tells a file of exactly MaxReportBytes from a longer one,
    // without asking the file system for its size.
    html.resize(MaxReportBytes + 1);
    in.read(html.data(), static_cast<std::streamsize>(html.size()));
    html.resize(static_cast<std::size_t>(in.gcount()));
  }
  // A file shorter than the buffer ends the read with both eofbit and failbit set; only a failure
  // without end of file is an error.
  if (!in && !in.eof()) {
    error = errno != 0 ? std::strerror(errno) : "read error";
    return false;
  }
  if (html.size() > MaxReportBytes) {
    error = "larger than " + std::to_string(MaxReportBytes >> 20) + " MiB: not a report";
    return false;
  }
  return true;
}

// A CSV field: control characters and bytes that are not UTF-8 as U+FFFD, quoted when
// it holds a comma or a quote.
std::string CsvField(std::string_view text) {
  std::string clean;
  for (std::size_t at = 0; at < text.size();) {
    const toolkit::Utf8Unit unit = toolkit::NextUtf8(text, at);
    at += unit.length;
    const char32_t cp = unit.codePoint;
    const bool control = cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
    toolkit::AppendUtf8(clean, unit.valid && !control ? cp : 0xfffd);
  }
  // For example, a"b becomes "a""b" inside surrounding quotes, while text with no comma or quote
  // is returned as it is.
  if (clean.find_first_of(",\"") == std::string::npos) return clean;
  std::string quoted = "\"";
  for (const char c : clean) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

struct Verdict {
  std::string student, seed, lines, repeats;
  bool genuine = false;
  std::string mismatch;
};

Verdict Check(const std::string& path, const BatchOptions& options) {
  Verdict verdict;
  std::string html, error;
  if (!ReadReport(path, html, error)) {
    verdict.mismatch = "unreadable: " + error;
    return verdict;
  }
  analysis::LabReportReading reading = analysis::ReadLabReport(html);
  if (reading.status != analysis::LabReportStatus::Read) {
    verdict.mismatch =
        reading.status == analysis::LabReportStatus::NoLabData ? "no lab data" : "bad lab data: " + reading.reason;
    return verdict;
  }
  analysis::LabReport rerun = std::move(reading.report);
  const analysis::LabSetup& lab = rerun.setup;
  verdict.student = rerun.student;
  verdict.seed = std::to_string(lab.seed);
  verdict.lines = std::to_string(lab.lines.size());
  verdict.repeats = std::to_string(lab.repeats);
  // The run count is checked before any job starts, so a report naming too many lines times
  // repeats is refused rather than rerun.
  const std::size_t runs = lab.lines.size() * static_cast<std::size_t>(lab.repeats);
  if (runs > static_cast<std::size_t>(MaxBatchRuns)) {
    verdict.mismatch = "bad lab data: " + std::to_string(runs) + " runs, at most " + std::to_string(MaxBatchRuns);
    return verdict;
  }
  std::vector<analysis::LabLineSeries> lines(lab.lines.size());
  const auto keep = [&lines](const runs::Experiment& e, const analysis::RunRecord& record) {
    if (record.repeat == 1) lines[static_cast<std::size_t>(record.run - 1)] = analysis::LabLineSeriesOf(e.Store(), 1, record.conditions);
  };
  if (!RunLabJobs(lab, options.threads, options.plainStep, rerun.records, error, keep)) {
    verdict.mismatch = "bad lab data: " + error;
    return verdict;
  }
  // The plots are rebuilt from the rerun's own series and records, so FirstMismatch compares the
  // stored page with a wholly fresh one.
  rerun.plots = analysis::LabReportPlots(lines, rerun.records, rerun.theory);
  const std::optional<std::string> mismatch = analysis::FirstMismatch(html, rerun);
  verdict.genuine = !mismatch;
  if (mismatch) {
    verdict.mismatch = *mismatch;
    // Another version of the program may give other figures.
    if (rerun.version != Version) {
      verdict.mismatch += " (the report is of version " + rerun.version + ", this is " + std::string(Version) + ")";
    }
  }
  return verdict;
}

bool WriteRow(std::ostream& out, std::ostream& err, const std::string& row) {
  errno = 0;
  out << row;
  // Flushing each row makes it appear as soon as its report is checked, and it brings a write
  // failure to light at that row.
  out.flush();
  if (out) return true;
  // errno is taken before anything is written to err, which could overwrite it.
  const int code = errno;
  err << Program << "cannot write to standard output: " << (code != 0 ? std::strerror(code) : "write error") << '\n';
  return false;
}

}  // namespace

bool MakeReport(const BatchOptions& options, const Batch& batch, std::string& bytes, std::string& error) {
  analysis::LabReport report;
  report.student = options.student.value_or("");
  report.notes = options.notes.value_or("");
  report.date = Today();
  report.version = std::string(Version);
  report.linesText = options.labLines;
  report.setup = LabOf(options);
  report.records.assign(batch.Records().begin(), batch.Records().end());
  report.theory = !options.noTheory;
  report.plots = analysis::LabReportPlots(batch.LineSeries(), report.records, report.theory);
  // The first picture that cannot be encoded ends the report, and its reason is left in error.
  for (const toolkit::Picture& picture : batch.LinePictures()) {
    std::string png;
    if (!EncodePng(picture, png, error)) return false;
    report.pictures.push_back(std::move(png));
  }
  bytes = analysis::LabReportHtml(report);
  return true;
}


int VerifyReports(const BatchOptions& options, std::ostream& out, std::ostream& err) {
  if (!WriteRow(out, err, "file,student,seed,lines,repeats,genuine,first_mismatch\n")) return 1;
  bool allGenuine = true;
  for (const std::string& path : options.verifyPaths) {
    const Verdict v = Check(path, options);
    // A report that is not genuine still gets its row; only the exit status remembers it.
    allGenuine = allGenuine && v.genuine;
    // Seed, lines and repeats are decimal numbers or empty, so they need no CsvField.
    const std::string row = CsvField(path) + ',' + CsvField(v.student) + ',' + v.seed + ',' + v.lines + ',' +
                            v.repeats + ',' + (v.genuine ? "yes" : "no") + ',' + CsvField(v.mismatch) + '\n';
    if (!WriteRow(out, err, row)) return 1;
  }
  return allGenuine ? 0 : 1;
}

}  // namespace polycryst::batch
