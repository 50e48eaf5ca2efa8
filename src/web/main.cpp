// polycryst in the browser: the window on the web backend. Everything lives as long as
// the page.

#include <emscripten/emscripten.h>

#include "toolkit/late_host.hpp"
#include "toolkit/web/web_window.hpp"
#include "ui/form1.hpp"

namespace {

struct Page {
  polycryst::toolkit::LateHost host;
  polycryst::ui::TForm1 form{host};
  polycryst::toolkit::web::WebWindow window{form.Form()};
};

}  // namespace

extern "C" void pc_js_page(Page* page);  // page_library.js

int main() {
  auto* page = new Page;  // the page's whole life: never freed
  page->host.Attach(&page->window);
  page->window.SetFirstActivation([page] { page->form.FForm1(); });
  pc_js_page(page);
  return 0;
}
