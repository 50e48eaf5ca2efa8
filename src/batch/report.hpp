#pragma once
// The lab's report (analysis/lab_report.hpp) as polycryst-batch writes it with --report,
// and --verify, which checks reports against new runs of their labs.
//
// --verify REPORT... reads each report, finds its lab data, runs that lab again (its
// lines, repeats, seed, fit range and plate) and compares the whole report with the one
// the rerun gives: every figure of its data, every cell of its tables and the page
// around them (FirstMismatch). Standard output is CSV, a header and one row per REPORT
// in their order, each written as soon as it is known:
//
//   file,student,seed,lines,repeats,genuine,first_mismatch
//
// seed, lines (their number) and repeats as the report's data names them; genuine is
// yes or no; first_mismatch names what differs first ("line 3 repeat 7 n",
// "statistics table line 2 n mean"), or says why there is nothing to compare: "no lab
// data" (another program's file), "bad lab data: ..." (the data names no lab),
// "unreadable: ..." (the file cannot be read). When the report names another version of
// the program than this one, a mismatch says so. A text that holds a comma or a quote is
// quoted, control characters are shown as U+FFFD. The exit status is 0 when every
// report is genuine, 1 otherwise.

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "analysis/lab_plots.hpp"
#include "analysis/lab_report.hpp"
#include "batch/options.hpp"

namespace polycryst::batch {

class Batch;

// The report of a batch that has run with repeats; false with the reason when a picture
// cannot be made.
bool MakeReport(const BatchOptions& options, const Batch& batch, std::string& bytes, std::string& error);


// Checks options.verifyPaths; returns the exit status.
int VerifyReports(const BatchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace polycryst::batch
