// polycryst: the window on Qt 6.

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "toolkit/late_host.hpp"
#include "toolkit/qt/qt_window.hpp"
#include "ui/form1.hpp"
#include "version.hpp"

namespace {

bool DisplayAvailable() {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  // A platform chosen by hand (offscreen, vnc, ...) needs no display server.
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

constexpr const char* Usage =
    "Usage: polycryst [--help | --version]\n"
    "The window of polycryst, a teaching program about polymer crystallisation: set the\n"
    "conditions, start a run and watch the crystals grow as under a polarising microscope,\n"
    "then compare up to eight runs on the Analysis page. It needs a display; Qt's own\n"
    "options (-platform, -display, ...) are passed on to Qt. The same runs without a\n"
    "window: polycryst-batch --help.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n";

// Where the window was to open, for the one line that says it could not.
std::string DisplayName() {
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return std::string(name) + "=" + v;
  }
  return "no display";
}

// Qt's messages while the application starts. When Qt cannot start its platform (a
// display that no server answers), it writes several lines and aborts; the user gets
// one line and status 1 instead. Other start-up chatter is dropped; once the window
// exists, Qt's own handler is back.
void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "polycryst: cannot open the window (%s): is a display server running there?\n",
               DisplayName().c_str());
  std::_Exit(1);
}

// Standard output may be a closed pipe or a full disk: that is a failure too.
int Answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::perror("polycryst: standard output");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt starts, so that they work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) return Answer("polycryst " + std::string(polycryst::Version) + "\n");
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Answer(Usage);
  }
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "polycryst: a display is needed (set DISPLAY, or start it under xvfb-run)\n");
    return 1;
  }
  qInstallMessageHandler(StartupMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  // Lets the desktop match the window to the installed entry and icon (Wayland's app id).
  const QString appId = QString::fromUtf8(polycryst::AppId.data(), static_cast<qsizetype>(polycryst::AppId.size()));
  QGuiApplication::setDesktopFileName(appId);
  QApplication::setWindowIcon(QIcon::fromTheme(appId));
  try {
    polycryst::toolkit::LateHost host;
    polycryst::ui::TForm1 form1(host);
    polycryst::toolkit::qt::QtWindow window(form1.Form());
    host.Attach(&window);
    window.SetFirstActivation([&form1] { form1.FForm1(); });
    window.Show();
    QApplication::exec();
    form1.FormDestroy();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polycryst: %s\n", e.what());
    QMessageBox::critical(nullptr, "polycryst", QString::fromUtf8(e.what()));
    return 1;
  }
  return 0;
}
