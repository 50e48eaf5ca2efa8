// The row of save actions under the pages: the same files as the batch tool's --series,
// the summary table, --image and --plots, from the same code. A desktop asks where to
// save each; a page downloads it.

#include <sstream>

#include "analysis/export.hpp"
#include "analysis/figures.hpp"
#include "toolkit/png_encoder.hpp"
#include "ui/form1.hpp"

namespace polycryst::ui {

void TForm1::SaveSeriesClick() {
  std::ostringstream out;
  analysis::WriteSeriesCsv(out, Store());
  host_.SaveFile("polycryst-series.csv", "text/csv", out.str());
}

void TForm1::SaveSummaryClick() {
  std::ostringstream out;
  analysis::WriteSummaryTsv(out, Store());
  host_.SaveFile("polycryst-summary.tsv", "text/tab-separated-values", out.str());
}

void TForm1::SavePictureClick() {
  host_.SaveFile("polycryst-field.png", "image/png", toolkit::EncodePng(Field().FieldBitmap));
}

// Two files, as the batch tool writes them; a cancelled first one asks no more.
void TForm1::SavePlotsClick() {
  if (!host_.SaveFile("polycryst-avrami.svg", "image/svg+xml", analysis::AvramiFigureSvg(Store()))) return;
  host_.SaveFile("polycryst-rate.svg", "image/svg+xml", analysis::RateFigureSvg(Store()));
}

}  // namespace polycryst::ui
