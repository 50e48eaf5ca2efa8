// polycryst in the browser: the window on the web backend. Everything lives as long as
// the page. The Lab page's runs go to web workers that run this same program
// (web/lab_workers.hpp).

#include <emscripten/emscripten.h>

#include "toolkit/late_host.hpp"
#include "toolkit/web/web_window.hpp"
#include "ui/form1.hpp"
#include "lab_workers.hpp"

namespace {

struct Page {
  polycryst::toolkit::LateHost host;
  polycryst::ui::TForm1 form{host, polycryst::web::WorkerLabRuns()};
  polycryst::toolkit::web::WebWindow window{form.Form()};
};

}  // namespace

int main() {
  auto* page = new Page;  // the page's whole life: never freed
  page->host.Attach(&page->window);
  page->window.SetFirstActivation([page] { page->form.FForm1(); });
  return 0;
}
