/*
 * Shows a Form on the page. The constructor numbers the controls in the form's order, creates one
 * element for each, sets the Tab order, replays the present state and only then becomes the form's
 * observer. From then on each model change goes through Mirror to one bridge call. The page
 * reports events through the exported pcw_* functions, using the window pointer it got from
 * pcw_js_init. Those events are mapped back from numbers to controls and handed to the form. Paint
 * requests get a WebCanvas that lives for that call. Dialogs, downloads and closing are left to
 * the page.
 */
#include "toolkit/web/web_window.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <utility>

#include "toolkit/web/web_bridge.hpp"
#include "toolkit/web/web_canvas.hpp"

namespace polycryst::toolkit::web {

namespace {

// 0xRRGGBB; callers pass -1 instead when a control has no colour of its own.
int Packed(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }

}  // namespace

WebWindow::WebWindow(Form& form, Size designPageSize) : form_(form), designPageSize_(designPageSize) {
  pcw_js_init(this, designPageSize.width, designPageSize.height);
  // Every control is numbered before any element is created, so a parent's number is known
  // whatever order the controls are in; at() throws if a parent is not among the form's controls.
  for (const auto& c : form_.Controls()) {
    elements_[c.get()] = static_cast<int>(controls_.size());
    controls_.push_back(c.get());
  }
  for (Control* c : controls_) {
    // A control with no parent is created with parent -1.
    const int parent = c->parent != nullptr ? elements_.at(c->parent) : -1;
    pcw_js_create(elements_.at(c), static_cast<int>(c->kind), parent, c->name.c_str(), c->accessibleName.c_str(),
                  c->wordWrap ? 1 : 0);
  }
  // Positive tab indices in the model's order: they come before anything else of the
  // document, and hidden pages drop out by themselves.
  int order = 1;
  // Tab positions count from 1 in the order TabSequence returns.
  for (Control* c : form_.TabSequence()) pcw_js_tab_order(elements_.at(c), order++);
  // The elements are brought up to the form's present state before the form begins reporting
  // changes to this window.
  ReplayState(form_, *this);
  form_.SetObserver(this);
}

// The window unregisters itself, so the form stops reporting changes to it once it is gone.
WebWindow::~WebWindow() { form_.SetObserver(nullptr); }

Control* WebWindow::At(int element) const {
  // A number outside the controls gives null, and every event handler then does nothing.
  if (element < 0 || element >= static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<std::size_t>(element)];
}

void WebWindow::SetFirstActivation(std::function<void()> callback) {
  firstActivation_ = std::move(callback);
  // Tells the page the window is built; the page answers through pcw_activated.
  pcw_js_activate();
}

void WebWindow::Activated() {
  // Runs at most once. An activation that arrives before a callback is set is ignored and does not
  // use up the one run, because activated_ stays false.
  if (activated_ || !firstActivation_) return;
  activated_ = true;
  // The member is emptied before the callback runs, so the callback runs from the local copy.
  const auto run = std::move(firstActivation_);
  firstActivation_ = nullptr;
  run();
}

void WebWindow::ControlChanged(Control& control, Change change) { Mirror(control, change); }

void WebWindow::CellChanged(Control& grid, int column, int row) {
  pcw_js_cell(elements_.at(&grid), column, row, grid.Cell(column, row).c_str());
}

void WebWindow::Mirror(Control& control, Change change) {
  const int e = elements_.at(&control);
  switch (change) {
    case Change::Text: pcw_js_text(e, control.text.c_str()); break;
    case Change::Enabled: pcw_js_enabled(e, control.enabled ? 1 : 0); break;
    case Change::Visible: pcw_js_visible(e, control.visible ? 1 : 0); break;
    case Change::Checked: pcw_js_checked(e, control.checked ? 1 : 0); break;
    case Change::Font:
      pcw_js_font(e, control.font.face.c_str(), control.font.height, control.font.bold ? 1 : 0,
                  control.font.colour ? Packed(*control.font.colour) : -1);
      break;
    case Change::Background: pcw_js_background(e, control.background ? Packed(*control.background) : -1); break;
    case Change::Geometry:
      pcw_js_geometry(e, control.left, control.top, control.width, control.height);
      if (control.kind == Kind::StringGrid) {
        // The widths are copied into 32-bit ints and padded with zeros or cut to columns entries,
        // so the page reads exactly columns of them; three widths for five columns send w0 w1 w2 0
        // 0.
        std::vector<std::int32_t> widths(control.columnWidths.begin(), control.columnWidths.end());
        widths.resize(static_cast<std::size_t>(control.columns), 0);
        pcw_js_grid(e, control.rows, control.columns, control.rowHeight, widths.data());
      }
      break;
    case Change::PageIndex:
      // The kind checks here and below ignore a change that does not apply to the control's kind.
      if (control.kind == Kind::PageControl) pcw_js_page_index(e, control.pageIndex);
      break;
    case Change::Timer:
      if (control.kind == Kind::Timer) pcw_js_timer(e, control.enabled ? 1 : 0, control.interval);
      break;
    case Change::Picture:
      if (control.kind == Kind::Image) pcw_js_picture(e);
      break;
    case Change::Repaint: pcw_js_repaint(e); break;
    case Change::Progress:
      if (control.kind == Kind::ProgressBar) pcw_js_progress(e, control.position, control.maximum);
      break;
    case Change::Selection:
      if (control.kind == Kind::StringGrid) pcw_js_select_row(e, control.selectsRows ? 1 : 0, control.selectedRow);
      break;
  }
}

void WebWindow::MessageBox(std::string_view text, std::string_view caption) {
  pcw_js_message(std::string(caption).c_str(), std::string(text).c_str());
}

std::string WebWindow::InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) {
  char* answer = pcw_js_input(std::string(caption).c_str(), std::string(prompt).c_str(),
                              std::string(defaultText).c_str());
  // Null means Cancel. The default text is then returned, just as if it had been accepted
  // unchanged.
  if (answer == nullptr) return std::string(defaultText);  // Cancel
  std::string text(answer);
  // The page allocated the answer with malloc; it is copied first and then freed here.
  std::free(answer);
  return text;
}

// The browser downloads it; whether the user keeps it is the browser's business.
bool WebWindow::SaveFile(std::string_view suggestedName, std::string_view mimeType, std::string_view bytes) {
  pcw_js_save(std::string(suggestedName).c_str(), std::string(mimeType).c_str(), bytes.data(),
              static_cast<int>(bytes.size()));
  // Always reports success once the download has been handed to the page.
  return true;
}

// The window control's size in the model, not a size measured in the browser.
Size WebWindow::ForegroundWindowSize() { return {form_.Window().width, form_.Window().height}; }

// A page has its design size on the page whatever is asked.
void WebWindow::RequestPageSize(Control&, Size) {}

// Every page gets the design size, which is why RequestPageSize can do nothing.
Size WebWindow::PageSize(const Control&) { return designPageSize_; }

void WebWindow::CloseWindow() { pcw_js_close(); }

void WebWindow::Clicked(int element) {
  if (Control* c = At(element)) form_.Click(*c);
}

void WebWindow::Typed(int element, std::string text) {
  if (Control* c = At(element)) form_.SetText(*c, std::move(text));
}

void WebWindow::PageChosen(int element, int index) {
  if (Control* c = At(element)) form_.SetPageIndex(*c, index);
}

void WebWindow::RowChosen(int element, int row) {
  if (Control* c = At(element)) form_.SelectRow(*c, row);
}

void WebWindow::KeyPressed(int key, int focusedElement) {
  // -1 or an unknown number gives null, and the key still goes to the form with no focused
  // control.
  Control* focused = At(focusedElement);
  form_.KeyDown(key, focused);
}

void WebWindow::Ticked(int element) {
  if (Control* c = At(element)) form_.Tick(*c);
}

void WebWindow::Paint(int element) {
  Control* c = At(element);
  // Only paint boxes paint. The canvas's destructor sends its last runs when this call returns,
  // after form_.Paint is done.
  if (c == nullptr || c->kind != Kind::PaintBox) return;
  WebCanvas canvas(element, c->width, c->height);
  form_.Paint(*c, canvas);
}

const Picture* WebWindow::PictureOf(int element) const {
  const Control* c = At(element);
  // Null for anything that is not an image, so the pcw_picture_* functions below return 0.
  return c != nullptr && c->kind == Kind::Image ? &c->picture : nullptr;
}

}  // namespace polycryst::toolkit::web

// What the page's script calls.
using polycryst::toolkit::web::WebWindow;

extern "C" {

// Each entry forwards to the window pointer the page received at init.
EMSCRIPTEN_KEEPALIVE void pcw_click(WebWindow* w, int element) { w->Clicked(element); }
EMSCRIPTEN_KEEPALIVE void pcw_type(WebWindow* w, int element, const char* text) { w->Typed(element, text); }
EMSCRIPTEN_KEEPALIVE void pcw_page(WebWindow* w, int element, int index) { w->PageChosen(element, index); }
EMSCRIPTEN_KEEPALIVE void pcw_select_row(WebWindow* w, int element, int row) { w->RowChosen(element, row); }
EMSCRIPTEN_KEEPALIVE void pcw_key(WebWindow* w, int key, int focused) { w->KeyPressed(key, focused); }
EMSCRIPTEN_KEEPALIVE void pcw_tick(WebWindow* w, int element) { w->Ticked(element); }
EMSCRIPTEN_KEEPALIVE void pcw_paint(WebWindow* w, int element) { w->Paint(element); }
EMSCRIPTEN_KEEPALIVE void pcw_activated(WebWindow* w) { w->Activated(); }

// The image's pixels: packed RGB rows of Stride bytes; 0 for anything else.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pcw_picture_bytes(WebWindow* w, int element) {
  const auto* p = w->PictureOf(element);
  return p != nullptr ? p->Bytes().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int pcw_picture_width(WebWindow* w, int element) {
  const auto* p = w->PictureOf(element);
  return p != nullptr ? p->Width() : 0;
}
EMSCRIPTEN_KEEPALIVE int pcw_picture_height(WebWindow* w, int element) {
  const auto* p = w->PictureOf(element);
  return p != nullptr ? p->Height() : 0;
}
EMSCRIPTEN_KEEPALIVE int pcw_picture_stride(WebWindow* w, int element) {
  const auto* p = w->PictureOf(element);
  return p != nullptr ? static_cast<int>(p->Stride()) : 0;
}
}
