#pragma once
// The program's window on the Qt backend, offscreen, shown and activated.

#include <QApplication>

#include "toolkit/late_host.hpp"
#include "toolkit/qt/qt_window.hpp"
#include "ui/form1.hpp"

namespace polycryst::testing {

struct RealWindow {
  toolkit::LateHost host;
  ui::TForm1 form{host};
  toolkit::qt::QtWindow window{form.Form()};

  RealWindow() {
    host.Attach(&window);
    window.SetFirstActivation([this] { form.FForm1(); });
    window.Show();
    for (int i = 0; i < 200 && !form.Activated(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
};

}  // namespace polycryst::testing
