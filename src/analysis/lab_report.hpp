#pragma once
// The report of a lab that a student hands in: one HTML5 file that needs nothing outside
// itself (no link, font, script or picture elsewhere), prints on A4 and Letter, and
// carries its lab and every figure it shows as data, so that a teacher can run the lab
// again and see whether the report is what the program wrote.
//
// It shows the title, the student's name or ID, the date, the program's version, the
// student's notes; the lab (its lines, repeats, seed, fit range and plate) and the
// command of the batch tool that runs it again; per line the mean, sd and standard
// error of n, log K, t½, t* and X* over its repeats; with the theory, a table that sets
// the theory's n, log K and t½ beside the log K at the theory's n and the mean t½; the
// plots and the field pictures that the caller made; and the figures of every run (the
// first LabReportRunRows of them). Without the theory nothing of it is shown or in the
// data.
//
// The data is a <script type="application/json" id="polycryst-lab"> element
// (toolkit/json.hpp, which escapes '<', so that no text ends the element early): the
// texts, the lab, whether the theory is shown, and every figure of the tables as a
// number with 17 significant digits, null where it does not exist.
//
// The file is also well-formed XML (void elements closed, only XML's entities, the SVGs'
// XML declarations left out), so that an XML reader can take it apart. Every text from
// outside (the student's, the notes, the lab's lines) is escaped, its bytes that are
// not UTF-8 and the control characters that XML does not allow shown as U+FFFD.
//
// Checking a report: ReadLabReport reads its lab, texts and pictures back; the caller
// runs the lab again (RunLabJob) and draws its plots again as it drew them, and
// FirstMismatch compares the report with the one that gives. A picture's bytes depend
// on the PNG encoder, so the pictures are taken from the report as they are; the data's
// figures must be the rerun's to nine significant digits (builds round the last of their
// seventeen apart); all else byte for byte: the tables' cells and the page around them,
// so that no table can be hidden or restyled and no other put in.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/lab.hpp"
#include "analysis/lab_plots.hpp"
#include "analysis/lab_records.hpp"

namespace polycryst::analysis {

// The runs the table of every run shows, and the data holds; the runs CSV has them all.
inline constexpr int LabReportRunRows = 1000;

struct LabReportPlot {
  std::string heading;
  std::string description;  // one paragraph
  // An SVG document; what stands before its <svg element is left out, and its ids (and
  // the references to them) get the prefix plotK- of its place, unique in the page.
  std::string svg;
};

// A report holds the field picture of the first repeat of this many lines at most: each
// is some 100 to 200 kB of the page.
inline constexpr int MaxReportPictures = 12;

struct LabReport {
  std::string title = "Avrami lab";
  std::string student;  // name or ID
  std::string notes;    // paragraphs apart by a blank line
  std::string date;
  std::string version;  // of the program that ran the lab
  // The lab as its lines (what ParseLabLines reads into setup.lines) and its setup; one
  // plate for every line.
  std::string linesText;
  LabSetup setup;
  std::vector<RunRecord> records;  // every run of the lab, in job order
  bool theory = true;
  std::vector<LabReportPlot> plots;
  // PNG files: the field at the end of the first repeat of each of the first lines.
  std::vector<std::string> pictures;
};

std::string LabReportHtml(const LabReport& report);

// The three plots of a lab as its report shows them (640 x 480 each), from the first
// repeat of each line and every record; --verify draws them again the same way.
std::vector<LabReportPlot> LabReportPlots(std::span<const LabLineSeries> lines, std::span<const RunRecord> records,
                                          bool theory);

enum class LabReportStatus {
  Read,
  NoLabData,   // no lab data element: another file
  BadLabData,  // the element is there, but what it holds is no lab
};

struct LabReportReading {
  LabReportStatus status = LabReportStatus::NoLabData;
  std::string reason;  // of BadLabData, one line
  // Of Read: the texts, the lab and the theory flag from the data, the pictures from
  // their elements (empty where one cannot be read); no records, no plots.
  LabReport report;
};

LabReportReading ReadLabReport(std::string_view html);

// The first thing in html that differs from the report of rerun (a report read by
// ReadLabReport, with the records and plots of its lab made again): a figure of the data
// ("line 3 repeat 7 n", "line 2 logk mean"), a part of the page ("statistics table line
// 2 n mean", "seed", "runs table line 1 repeat 4 thalf") or else the line of the file
// where they part ("report text at line 58"); none when html is that report.
std::optional<std::string> FirstMismatch(std::string_view html, const LabReport& rerun);

}  // namespace polycryst::analysis
