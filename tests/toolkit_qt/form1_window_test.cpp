// The real window, offscreen: what the field image shows after a run equals the batch
// tool's picture of the same run, and both plots paint on the real page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <memory>

#include "batch/batch.hpp"
#include "real_window.hpp"
#include "support/controls.hpp"

namespace polycryst {
namespace {

using namespace testing::named;

struct RealWindow : testing::RealWindow {
  void RunToEnd() {
    // The run ends when StepTimer is disabled. Each wait handles events for up to 50 ms.
    form.Form().Click(form.Control(Start));
    while (form.Control(StepTimer).enabled) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One more pass, so the last step is painted before any grab.
    QApplication::processEvents();
  }
  // Renders the control's widget offscreen into an image.
  QImage Grab(std::string_view name) { return window.WidgetOf(form.Control(name))->grab().toImage(); }
};

TEST(Form1Window, FieldImageEqualsTheBatchPicture) {
  RealWindow w;
  ASSERT_TRUE(w.form.Activated());
  w.form.Form().Click(w.form.Control(Field500));
  w.form.Form().Click(w.form.Control(PlateOn));
  w.RunToEnd();

  batch::BatchOptions options;
  // The same run as the window's clicks, made by the batch tool. Slot 1 is compared below.
  options.runs = {{store::SlotMode::Spherulite, 25, 0, 1, sim::Plate::On}};
  auto b = std::make_unique<batch::Batch>();
  std::string error;
  ASSERT_TRUE(b->Run(options, error));
  // The reference stays valid only while b lives.
  const toolkit::Picture& expected = b->SlotPicture(1);

  // Converted to RGB888 so that each pixel compares by its channels, whatever format the grab had.
  const QImage shown = w.Grab(FieldImage).convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(shown.width(), 500);
  ASSERT_EQ(shown.height(), 500);
  int differing = 0;
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 500; ++x) {
      const QRgb p = shown.pixel(x, y);
      const toolkit::Rgb e = expected.Pixel(x, y);
      differing += qRed(p) != e.r || qGreen(p) != e.g || qBlue(p) != e.b;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(Form1Window, BothPlotsPaintAfterARun) {
  RealWindow w;
  w.form.Form().Click(w.form.Control(Field500));
  w.RunToEnd();
  // Page 1 holds both plots. The events that follow let them paint before grabbing.
  w.form.Form().SetPageIndex(w.form.Control(Pages), 1);
  QApplication::processEvents();
  for (const std::string_view name : {AvramiPlotArea, RatePlotArea}) {
    const QImage plot = w.Grab(name);
    int blue = 0;  // the run's points are drawn in the spherulite blue
    for (int y = 0; y < plot.height(); ++y) {
      for (int x = 0; x < plot.width(); ++x) blue += plot.pixel(x, y) == qRgb(0, 0, 255);
    }
    EXPECT_GT(blue, 50) << name;
  }
  EXPECT_EQ(w.form.Control(SummaryTable).Cell(2, 1), "Spher.");
}

}  // namespace
}  // namespace polycryst
