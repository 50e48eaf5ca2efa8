// The real window at the scale factor this process runs with (ctest runs these cases
// at 1, 1.25, 1.5 and 2 through QT_SCALE_FACTOR): every text shows whole, no two texts
// overlap, labels take the page's colour, and pictures and plots stay sharp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextLayout>
#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/summary.hpp"
#include "real_window.hpp"
#include "toolkit/qt/qt_window.hpp"
#include "store/slots.hpp"
#include "support/controls.hpp"

namespace polycryst {
namespace {

using toolkit::Control;
using toolkit::Kind;
using namespace testing::named;

// Converts the control's std::string text so Qt's font metrics can measure it.
QString Text(const Control& c) { return QString::fromStdString(c.text); }

// Formats a rectangle for fault messages as "x,y wxh"; a rectangle at (8,0), 120 wide and 16 high,
// reads "8,0 120x16".
std::string Describe(const QRect& r) {
  std::ostringstream s;
  s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  return s.str();
}

// The real window with the summary table filled with the widest texts it can hold, so fitting is
// checked against the worst case rather than an empty grid.
struct FitWindow : testing::RealWindow {
  FitWindow() {
    // The widest texts the table shows: every slot holding the largest run there is.
    auto store = std::make_unique<store::SlotStore>();
    // Slots run from 1 to SlotCount inclusive, and each slot k is written to table row k.
    for (int k = 1; k <= store::SlotCount; ++k) {
      store->SlotCells[k] = 4'000'000;
      store->SlotMode[k] = store::SlotMode::Cylindrite;
      store->SlotNuclei[k] = 2500;
      store->SlotHeight[k] = 180;
      store->SlotMaxSteps[k] = store::MaxStepLimit;
      store->SlotSteps[k] = store::MaxStepLimit;
      store->SlotPeakStep[k] = store::MaxStepLimit;
      // Only the fraction at the last allowed step is set; the other steps are left as the new
      // store holds them.
      store->SlotX[k][store::MaxStepLimit] = 0.99999;
      store->SlotAvramiN[k] = 12.3456;
      store->SlotLogK[k] = -18.8888;
      store->SlotShape[k] = 0.001;
    }
    // Each column of row k gets the text SummaryRowText makes for slot k; row 0 is never written
    // here.
    toolkit::Control& grid = form.Control(SummaryTable);
    for (int k = 1; k <= store::SlotCount; ++k) {
      const auto row = analysis::SummaryRowText(*store, k);
      for (int column = 0; column < grid.columns; ++column) form.Form().SetCell(grid, column, k, row[column]);
    }
    // Lets Qt handle the pending updates so sizes and texts are settled before any test measures
    // them.
    QApplication::processEvents();
  }

  // Returns null for controls that have no Qt widget; the tests skip those.
  QWidget* Widget(const Control& c) const { return window.WidgetOf(c); }

  // Where a control puts ink or needs room, in its parent's coordinates.
  QRect Occupied(const Control& c) const {
    QWidget* w = Widget(c);
    // An unwrapped label's ink: the tight bounding rectangle is relative to the baseline, so it is
    // shifted down by the ascent, then by the label's position and contents offset into the
    // parent's coordinates.
    if (c.kind == Kind::Label && !c.wordWrap) {
      const auto* label = static_cast<QLabel*>(w);
      const QFontMetrics fm(label->font());
      const QRect ink = fm.tightBoundingRect(label->text());
      return ink.translated(w->pos() + label->contentsRect().topLeft() + QPoint(0, fm.ascent()));
    }
    // Radios and check boxes count only the room their size hint asks for, so spare widget width
    // beyond the box and text is not taken as overlap.
    if (c.kind == Kind::Radio || c.kind == Kind::CheckBox) return {w->pos(), w->sizeHint()};
    // Any other kind counts its whole geometry.
    return w->geometry();
  }
};

// Kinds whose text must fit and must not overlap; any other kind returns false and is left out of
// the overlap check.
bool HasText(const Control& c) {
  switch (c.kind) {
    case Kind::Label:
    case Kind::Button:
    case Kind::BitButton:
    case Kind::Radio:
    case Kind::CheckBox:
    case Kind::Edit:
    case Kind::GroupBox:
    case Kind::StringGrid:
    case Kind::Memo: return true;
    default: return false;
  }
}

TEST(WindowFit, EveryTextShowsWhole) {
  FitWindow w;
  std::vector<std::string> cut;
  for (const auto& owned : w.form.Form().Controls()) {
    const Control& c = *owned;
    QWidget* widget = w.Widget(c);
    // String grids are kept even with an empty caption, since their text lives in the cells.
    if (widget == nullptr || (c.text.empty() && c.kind != Kind::StringGrid)) continue;
    const QFontMetrics fm(widget->font());
    // The caption's width in the widget's own font, used by the button, group box and edit checks.
    const int advance = fm.horizontalAdvance(Text(c));
    const QSize size = widget->size();
    switch (c.kind) {
      case Kind::Label:
        if (c.wordWrap) {
          auto* label = static_cast<QLabel*>(widget);
          // A wrapped label is cut if its text needs more height at its width than it has.
          if (label->heightForWidth(size.width()) > size.height()) cut.push_back(c.name + ": lines below its height");
          for (const QString& word : Text(c).split(' ', Qt::SkipEmptyParts)) {
            // A single word wider than the content area cannot be broken, so part of it would not
            // show.
            if (fm.horizontalAdvance(word) > label->contentsRect().width()) cut.push_back(c.name + ": " + word.toStdString());
          }
        } else if (size.width() < widget->sizeHint().width() || size.height() < widget->sizeHint().height()) {
          cut.push_back(c.name);
        }
        break;
      case Kind::Radio:
      case Kind::CheckBox:
        // Width is measured against the size hint, height only against one line of the font.
        if (size.width() < widget->sizeHint().width() || size.height() < fm.height()) cut.push_back(c.name);
        break;
      case Kind::Button:
      case Kind::BitButton: {
        const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
        // The caption plus one frame on each side must fit; a 60-pixel caption with a 2-pixel
        // frame needs a width of 64.
        if (advance + 2 * frame > size.width() || fm.height() > size.height()) cut.push_back(c.name);
        break;
      }
      case Kind::GroupBox: {
        const QRect title = toolkit::qt::GroupBoxTitle(*static_cast<QGroupBox*>(widget));
        // The title must be as wide as its text and end inside the box.
        if (title.width() < advance || title.right() >= size.width()) cut.push_back(c.name + ": title " + Describe(title));
        break;
      }
      case Kind::Edit:
        if (advance > static_cast<QWidget*>(widget)->contentsRect().width()) cut.push_back(c.name);
        break;
      case Kind::StringGrid: {
        auto* grid = static_cast<QTableWidget*>(widget);
        // Each cell keeps the focus frame's horizontal margin plus one pixel on both sides, and
        // one pixel of the column width and row height is held back.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        int total = 0;
        for (int column = 0; column < grid->columnCount(); ++column) {
          total += grid->columnWidth(column);
          for (int row = 0; row < grid->rowCount(); ++row) {
            const QString cell = grid->item(row, column)->text();
            const QFontMetrics cellMetrics(grid->item(row, column)->font());
            if (cellMetrics.horizontalAdvance(cell) + 2 * margin > grid->columnWidth(column) - 1) {
              cut.push_back(c.name + ": \"" + cell.toStdString() + "\" in column " + std::to_string(column));
            }
            if (cellMetrics.height() > grid->rowHeight(row) - 1) cut.push_back(c.name + ": row " + std::to_string(row));
          }
        }
        // The summary table shows every column; the lab's, wider, scrolls to them.
        if (c.name == SummaryTable && total > grid->viewport()->width()) {
          cut.push_back(c.name + ": columns wider than the grid");
        }
        break;
      }
      default: break;
    }
  }
  EXPECT_TRUE(cut.empty()) << "cut off: " << ::testing::PrintToString(cut);
}

// For each control with children, every visible child with non-blank text must lie inside it and
// overlap none of its siblings.
TEST(WindowFit, NoTwoTextsOverlapAndAllStayInside) {
  FitWindow w;
  std::vector<std::string> faults;
  for (const auto& owned : w.form.Form().Controls()) {
    const Control& parent = *owned;
    QWidget* parentWidget = w.Widget(parent);
    if (parentWidget == nullptr || parent.children.empty()) continue;
    std::vector<const Control*> texts;
    for (const Control* child : parent.children) {
      // A label of spaces only, such as "   ", counts as blank and is skipped.
      const bool blank = child->kind == Kind::Label && child->text.find_first_not_of(' ') == std::string::npos;
      if (HasText(*child) && !blank && child->visible && w.Widget(*child) != nullptr) texts.push_back(child);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const QRect a = w.Occupied(*texts[i]);
      // The parent's rect() is in its own coordinates, the same ones Occupied returns for its
      // children.
      if (!parentWidget->rect().contains(a)) faults.push_back(texts[i]->name + " leaves " + parent.name + " at " + Describe(a));
      // Starting j at i + 1 checks each pair once.
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        if (a.intersects(w.Occupied(*texts[j]))) faults.push_back(texts[i]->name + " overlaps " + texts[j]->name);
      }
    }
  }
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(WindowFit, LabelsTakeThePageColourOverThePlots) {
  FitWindow w;
  // Page index 1 is shown, which holds the analysis page grabbed below.
  w.form.Form().SetPageIndex(w.form.Control(Pages), 1);
  QApplication::processEvents();
  QWidget* page = w.Widget(w.form.Control(AnalysisPage));
  const QImage shown = page->grab().toImage();
  // The grab is in device pixels, so logical coordinates are scaled by this ratio.
  const qreal ratio = shown.devicePixelRatio();
  // The label's last column and bottom row carry no ink; there the plot must not show.
  for (const std::string_view name : {AvramiPeakXLabel, RatePeakXLabel}) {
    const QRect box = w.Widget(w.form.Control(name))->geometry();
    // Half a pixel inside the bottom-right corner: a box with right 100 and bottom 20 at ratio 1.5
    // gives (149, 29).
    const QPoint corner(static_cast<int>((box.right() - 0.5) * ratio), static_cast<int>((box.bottom() - 0.5) * ratio));
    EXPECT_EQ(shown.pixel(corner), qRgb(240, 240, 240)) << name;
  }
}

TEST(WindowFit, PicturesAndPlotsAreSharp) {
  FitWindow w;
  // The field picture: every screen pixel is one of the picture's own, unblended.
  Control& image = w.form.Control(FieldImage);
  toolkit::Picture striped(image.width, image.height);
  for (int y = 0; y < striped.Height(); ++y) {
    // A checkerboard of red and blue, so any smoothing or scaling would mix the two into other
    // colours.
    for (int x = 0; x < striped.Width(); ++x) striped.SetPixel(x, y, (x + y) % 2 ? toolkit::Rgb{255, 0, 0} : toolkit::Rgb{0, 0, 255});
  }
  w.form.Form().ShowPicture(image, striped);
  QApplication::processEvents();
  // Conversion to RGB32 makes every pixel compare as a plain QRgb.
  const QImage shown = w.Widget(image)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::set<QRgb> colours;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) colours.insert(shown.pixel(x, y));
  }
  // Exactly the two colours drawn, so no pixel is blended.
  EXPECT_EQ(colours, (std::set<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));

  // The Avrami plot's top edge, crossed by four grid lines: black and grey device
  // pixels, nothing blended between them.
  w.form.Form().SetPageIndex(w.form.Control(Pages), 1);
  QApplication::processEvents();
  // Converted to RGB32 so the edge pixels compare as plain QRgb values.
  const QImage plot = w.Widget(w.form.Control(AvramiPlotArea))->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> edge;
  // Counts each colour along the plot's top row of device pixels.
  for (int x = 0; x < plot.width(); ++x) ++edge[plot.pixel(x, 0)];
  EXPECT_EQ(edge.size(), 2u);
  // Black must cover more than nine tenths of the edge; at width 400 that is more than 360 pixels.
  EXPECT_GT(edge[qRgb(0, 0, 0)], plot.width() * 9 / 10);
}

}  // namespace
}  // namespace polycryst
