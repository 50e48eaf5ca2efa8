/*
 * Hands out the report's style sheet as one string literal, which has static storage, so the
 * returned view never dangles and the sheet is part of the page itself.
 */
#include "analysis/lab_report_style.hpp"

namespace polycryst::analysis {

// Fits A4 and Letter, with a table's head on each page it runs over; nothing here
// names a file or a font from outside.
std::string_view LabReportStyle() {
  // The body's 186 mm is A4's 210 mm less the two 12 mm side margins of @page, and Letter is
  // wider; in print the body drops its width and padding so the page margins alone bound it. thead
  // as a header group repeats a table's head on each page, and break-inside: avoid keeps rows,
  // figures and pre blocks whole. Fonts are only named, with generic families behind them, so none
  // is fetched. Numbers sit right-aligned in tabular figures; td.text cells wrap on the left.
  return R"(@page { margin: 14mm 12mm; }
html { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10pt; color: #000; background: #fff; }
body { max-width: 186mm; margin: 0 auto; padding: 4mm; }
h1 { font-size: 17pt; margin: 0 0 4pt; }
h2 { font-size: 13pt; margin: 14pt 0 4pt; break-after: avoid; page-break-after: avoid; }
h3 { font-size: 10.5pt; margin: 6pt 0 2pt; break-after: avoid; page-break-after: avoid; }
p { margin: 3pt 0; }
dl.facts { display: grid; grid-template-columns: max-content auto; gap: 2pt 10pt; margin: 4pt 0; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; }
pre { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 8.5pt; white-space: pre-wrap;
      overflow-wrap: anywhere; margin: 2pt 0; padding: 2pt 4pt; background: #f3f3f3; border: 0.5pt solid #bbb; }
table { border-collapse: collapse; font-size: 7pt; margin: 4pt 0; }
th, td { border: 0.5pt solid #999; padding: 1pt 1.5pt; }
th { background: #eee; font-weight: bold; }
td { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
td.text { text-align: left; white-space: normal; }
thead { display: table-header-group; }
tr, figure, pre, dl { break-inside: avoid; page-break-inside: avoid; }
figure { margin: 8pt 0; }
figure svg, figure img { display: block; max-width: 100%; height: auto; }
div.fields { display: flex; flex-wrap: wrap; gap: 6pt; }
figure.field { width: 56mm; margin: 0; }
figure.field figcaption { font-size: 8pt; }
p.small { font-size: 8.5pt; }
@media print { body { max-width: none; padding: 0; } }
)";
}

}  // namespace polycryst::analysis
