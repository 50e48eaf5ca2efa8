// The real window, offscreen: how long a run takes from Start to Finished, how many ticks
// per second the 1 ms timer delivers while it runs (beside what a bare Qt timer of the
// same kind delivers on this machine), and the resident memory after eight heavy runs
// and after "Clear all" and eight more, which must not grow.
//
// With --lab it times the Lab page instead: its start-up lab (the README's, 140 runs)
// from the click on Start until the lab's timer stops, for lab_speed.py to set beside
// the batch tool's time for the same lab.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit/late_host.hpp"
#include "toolkit/qt/qt_window.hpp"
#include "ui/form1.hpp"

namespace {

using namespace polycryst;

struct Figures {
  double seconds;  // from the click on Start until the timer stops
  int steps;
  double ticksPerSecond;  // between the first and the last step
};

Figures TimeRun(ui::TForm1& form, const char* nuclei, const char* fieldRadio) {
  toolkit::Form& controls = form.Form();
  controls.Click(form.Control(fieldRadio));
  controls.SetText(form.Control("Edit1"), nuclei);
  QElapsedTimer clock;
  clock.start();
  controls.Click(form.Control("Button1"));
  const int slot = form.Store().CurrentSlot;
  double first = 0.0, last = 0.0;
  int step = 0;
  while (form.Control("Timer1").enabled) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (form.Store().StepIndex != step) {
      step = form.Store().StepIndex;
      last = clock.nsecsElapsed() / 1e9;
      if (step == 1) first = last;
    }
  }
  const int steps = form.Store().SlotSteps[slot];
  return {clock.nsecsElapsed() / 1e9, steps, steps > 1 ? (steps - 1) / (last - first) : 0.0};
}

// What a 1 ms precise timer gives in this event loop with nothing to do.
double BareTimerTicksPerSecond() {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(1);
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  QElapsedTimer clock;
  clock.start();
  timer.start();
  while (clock.elapsed() < 1000) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return ticks / (clock.nsecsElapsed() / 1e9);
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

double TimeLab(ui::TForm1& form) {
  QElapsedTimer clock;
  clock.start();
  form.Form().Click(form.Control("LabStart"));
  while (form.Control("LabTimer").enabled) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return clock.nsecsElapsed() / 1e9;
}

long EightHeavyRuns(ui::TForm1& form) {
  form.Form().Click(form.Control("BitBtn2"));  // "Clear all"
  for (int i = 0; i < 8; ++i) TimeRun(form, "2500", "RadioButton15");
  return ResidentKiB();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  toolkit::LateHost host;
  ui::TForm1 form(host);
  toolkit::qt::QtWindow window(form.Form());
  host.Attach(&window);
  window.SetFirstActivation([&form] { form.FForm1(); });
  window.Show();
  while (!form.Activated()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (argc > 1 && std::string(argv[1]) == "--lab") {
    std::printf("%.3f\n", TimeLab(form));
    return 0;
  }

  std::printf("%-36s %16s %8s %12s\n", "run (real window, offscreen)", "Start->Finished", "steps", "ticks/s");
  const struct {
    const char* name;
    const char* nuclei;
    const char* field;
  } runs[] = {{"spherulites N = 25, 1000 x 1000", "25", "RadioButton14"},
              {"spherulites N = 2500, 2000 x 2000", "2500", "RadioButton15"}};
  for (const auto& r : runs) {
    const Figures f = TimeRun(form, r.nuclei, r.field);
    std::printf("%-36s %14.3f s %8d %12.0f\n", r.name, f.seconds, f.steps, f.ticksPerSecond);
  }
  std::printf("%-36s %16s %8s %12.0f\n", "a bare 1 ms Qt timer, same loop", "", "", BareTimerTicksPerSecond());

  const long first = EightHeavyRuns(form);
  const long second = EightHeavyRuns(form);
  std::printf("resident memory after eight N = 2500 runs: %ld KiB; after \"Clear all\" and eight more: %ld KiB\n",
              first, second);
  // A little slack for the allocator's own bookkeeping; a leak of a run's series or
  // field would be megabytes.
  if (second > first + 1024) {
    std::printf("resident memory grew by %ld KiB\n", second - first);
    return 1;
  }
  return 0;
}
