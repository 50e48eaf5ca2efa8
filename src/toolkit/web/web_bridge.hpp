#pragma once
// The page's side of the web backend, written in JavaScript (web_library.js): the
// functions C++ calls to build and change the elements. Elements are numbered as the
// form's controls are; colours are packed as 0xRRGGBB, -1 for none.

#include <cstdint>

extern "C" {

void pcw_js_init(void* window, int designPageWidth, int designPageHeight);
void pcw_js_create(int element, int kind, int parent, const char* name, const char* accessibleName, int wordWrap);
void pcw_js_text(int element, const char* text);
void pcw_js_enabled(int element, int enabled);
void pcw_js_visible(int element, int visible);
void pcw_js_checked(int element, int checked);
void pcw_js_font(int element, const char* face, int height, int bold, int colour);
void pcw_js_background(int element, int colour);
void pcw_js_geometry(int element, int left, int top, int width, int height);
void pcw_js_grid(int element, int rows, int columns, int rowHeight, const std::int32_t* widths);
void pcw_js_cell(int element, int column, int row, const char* text);
// Whether a grid's rows are chosen, and the one chosen (0: none).
void pcw_js_select_row(int element, int selectable, int row);
void pcw_js_page_index(int element, int index);
// The element's place in the Tab order, from 1; a page control's is its tabs'.
void pcw_js_tab_order(int element, int order);
void pcw_js_timer(int element, int enabled, int interval);
void pcw_js_progress(int element, int position, int maximum);
void pcw_js_picture(int element);  // the image's picture changed
void pcw_js_repaint(int element);  // a paint surface is marked
void pcw_js_activate();            // the window is built: the first activation may run
void pcw_js_message(const char* caption, const char* text);
char* pcw_js_input(const char* caption, const char* prompt, const char* defaultText);  // malloc'd
void pcw_js_close();
// Downloads size bytes from data as a file of that name and type.
void pcw_js_save(const char* name, const char* mimeType, const char* data, int size);

void pcw_js_begin_paint(int element);
void pcw_js_fill_runs(int element, const std::int32_t* runs, int count);  // x, y, n, rgb each
// Clipped to the clipWidth x clipHeight pixels from (clipX, clipY).
void pcw_js_text_out(int element, int x, int y, const char* text, const char* face, int height, int bold, int rotation,
                     int brush, int colour, int clipX, int clipY, int clipWidth, int clipHeight);
}
