// polycryst in the browser: the window on the web backend. Everything lives as long as
// the page; the page's links save the stored runs, the table and the field picture.
// The Lab page's runs go to web workers that run this same program (web/lab_workers.hpp).

#include <emscripten/emscripten.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "analysis/export.hpp"
#include "toolkit/late_host.hpp"
#include "toolkit/web/web_window.hpp"
#include "ui/form1.hpp"
#include "lab_workers.hpp"

namespace {

struct Page {
  polycryst::toolkit::LateHost host;
  polycryst::ui::TForm1 form{host, polycryst::web::WorkerLabRuns()};
  polycryst::toolkit::web::WebWindow window{form.Form()};
  std::string saved;  // the text last handed to the page, until the next
};

}  // namespace

extern "C" {

void pc_js_page(Page* page);  // page_library.js: wires the links

EMSCRIPTEN_KEEPALIVE const char* pc_page_series(Page* page) {
  std::ostringstream out;
  polycryst::analysis::WriteSeriesCsv(out, page->form.Store());
  page->saved = out.str();
  return page->saved.c_str();
}

// The table as the Analysis page shows it with the fit limit in force.
EMSCRIPTEN_KEEPALIVE const char* pc_page_summary(Page* page) {
  std::ostringstream out;
  polycryst::analysis::WriteSummaryTsv(out, page->form.Store());
  page->saved = out.str();
  return page->saved.c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* pc_page_picture(Page* page) {
  return page->form.Field().FieldBitmap.Bytes().data();
}
EMSCRIPTEN_KEEPALIVE int pc_page_picture_width(Page* page) { return page->form.Field().FieldBitmap.Width(); }
EMSCRIPTEN_KEEPALIVE int pc_page_picture_height(Page* page) { return page->form.Field().FieldBitmap.Height(); }
}

int main() {
  auto* page = new Page;  // the page's whole life: never freed
  page->host.Attach(&page->window);
  page->window.SetFirstActivation([page] { page->form.FForm1(); });
  pc_js_page(page);
  return 0;
}
