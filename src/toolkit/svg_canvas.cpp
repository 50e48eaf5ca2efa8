/*
 * Builds an SVG document in memory from canvas drawing calls. Each shape appends its markup to
 * body_. Joined lines in the same pen are merged into one open path, which EndPath closes before
 * any other shape, a clip change or Document. Every shape is drawn inside a group clipped to the
 * canvas's current clip, and FollowClip opens a new group whenever that clip changes. Document
 * wraps body_ in the XML header, the svg root and an optional title and description, and closes
 * any group still open.
 */
#include "toolkit/svg_canvas.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "toolkit/utf8.hpp"

namespace polycryst::toolkit {

namespace {

// The shortest text that reads back as v.
void AppendNumber(std::string& out, double v) {
  char buf[32];
#if defined(__cpp_lib_to_chars)
  // With no format given, to_chars writes the shortest text that reads back exactly.
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
#else
  // Older C++ libraries (the web build's) lack floating-point to_chars. As it does: the
  // fewest significant digits that read back as v, written plain or with an exponent,
  // whichever is shorter, plain when they tie ("40", not "4e+01"), so that every build
  // writes the same document.
  int digits = 1;
  // Tries 1 to 16 significant digits. If none reads back, digits stops at 17, which is enough for
  // any double. For 0.1, "%.0e" gives "1e-01", which reads back, so one digit is kept.
  for (; digits < 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
  // Plain notation with digits - 1 - exponent decimals keeps the same significant digits. For 40:
  // "4e+01", exponent 1, 0 decimals, so "40" wins. For 0.0001: "1e-04", exponent -4, 4 decimals,
  // so "0.0001" is longer and the exponent form is used.
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  // "%f" of a double near its largest magnitude writes over 300 digits.
  char plain[400];
  std::snprintf(plain, sizeof plain, "%.*f", std::max(0, digits - 1 - exponent), v);
  out += std::strlen(plain) <= std::strlen(buf) ? plain : buf;
#endif
}

void AppendColour(std::string& out, Rgb c) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += '#';
  // Each channel becomes two lowercase hex digits: r 255, g 128, b 0 gives "#ff8000".
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    out += Hex[v >> 4];
    out += Hex[v & 15];
  }
}

void AppendValue(std::string& out, double v) { AppendNumber(out, v); }
void AppendValue(std::string& out, Rgb c) { AppendColour(out, c); }

// name="value" with a leading blank; a number or a colour.
template <class Value>
void Attribute(std::string& out, std::string_view name, Value v) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendValue(out, v);
  out += '"';
}

void AppendStroke(std::string& out, Rgb colour, PenStyle style) {
  Attribute(out, "stroke", colour);
  out += " stroke-width=\"1\"";
  switch (style) {
    case PenStyle::Solid: break;
    case PenStyle::Dot: out += " stroke-dasharray=\"1 1\""; break;
    case PenStyle::DashDot: out += " stroke-dasharray=\"6 3 1 3\""; break;
    case PenStyle::Dash: out += " stroke-dasharray=\"6 4\""; break;
  }
}

// Text for XML character data and attribute values.
void AppendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Unit u = NextUtf8(text, i);
    const char32_t c = u.codePoint;
    // Only code points XML 1.0 allows in a document pass. Any other, and any byte that is not
    // UTF-8, becomes U+FFFD so the document stays well-formed.
    const bool allowed = u.valid && (c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
                                     (c >= 0xe000 && c <= 0xfffd) || c >= 0x10000);
    if (!allowed) {
      AppendUtf8(out, 0xfffd);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out.append(text.substr(i, u.length));
    }
    i += u.length;
  }
}

}  // namespace

SvgCanvas::SvgCanvas(int width, int height) : width_(width), height_(height) {}

void SvgCanvas::EndPath() {
  if (!pathOpen_) return;
  body_ += "\" fill=\"none\"";
  AppendStroke(body_, pathColour_, pathStyle_);
  body_ += "/>\n";
  pathOpen_ = false;
}

// Shapes go into a group clipped as the canvas is now: the open one while the clip stays.
void SvgCanvas::FollowClip() {
  // While the clip is unchanged, shapes go on into the open group.
  if (Clip() == groupClip_) return;
  EndPath();
  if (groupClip_) body_ += "</g>\n";
  groupClip_ = Clip();
  if (!groupClip_) return;
  // The counter makes each clipPath id unique within the document.
  const std::string id = "clip" + std::to_string(++clipPaths_);
  const PixelArea& a = *groupClip_;
  body_ += "<clipPath id=\"" + id + "\"><rect";
  Attribute(body_, "x", a.x1);
  Attribute(body_, "y", a.y1);
  // Clamped so an inverted clip gives an empty area instead of a negative size.
  Attribute(body_, "width", std::max(a.x2 - a.x1, 0));
  Attribute(body_, "height", std::max(a.y2 - a.y1, 0));
  body_ += "/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
}

void SvgCanvas::Line(int x0, int y0, int x1, int y1) {
  if (x0 == x1 && y0 == y1) return;  // no pixel
  FollowClip();
  // The open path is continued only if this line starts where it ended, in the same pen colour and
  // style. Otherwise a new path starts with a move.
  if (!(pathOpen_ && pathX_ == x0 && pathY_ == y0 && pathColour_ == penColour && pathStyle_ == penStyle)) {
    EndPath();
    body_ += "<path d=\"M";
    // Adding 0.5 runs the 1-wide stroke through pixel centres: a line along row 0 becomes "M0.5
    // 0.5 ...".
    AppendNumber(body_, x0 + 0.5);
    body_ += ' ';
    AppendNumber(body_, y0 + 0.5);
    pathOpen_ = true;
    pathColour_ = penColour;
    pathStyle_ = penStyle;
  }
  body_ += " L";
  AppendNumber(body_, x1 + 0.5);
  body_ += ' ';
  AppendNumber(body_, y1 + 0.5);
  pathX_ = x1;
  pathY_ = y1;
}

void SvgCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  // The path is closed even when nothing is drawn, so a later line cannot join a path written
  // before this shape and end up painted beneath it.
  EndPath();
  if (x2 <= x1 || y2 <= y1) return;
  FollowClip();
  // For example, x1 2 and x2 3: the rectangle is a filled rect in the pen colour.
  if (x2 - x1 == 1 || y2 - y1 == 1) {
    // All border: a stroke through the pixel centres would have no area to fill.
    body_ += "<rect";
    Attribute(body_, "x", x1);
    Attribute(body_, "y", y1);
    Attribute(body_, "width", x2 - x1);
    Attribute(body_, "height", y2 - y1);
    Attribute(body_, "fill", penColour);
    body_ += "/>\n";
    return;
  }
  // The outline runs through the border pixels' centres: x1 0 and x2 10 give x 0.5 and width 9, so
  // the stroke covers exactly 0 to 10.
  body_ += "<rect";
  Attribute(body_, "x", x1 + 0.5);
  Attribute(body_, "y", y1 + 0.5);
  Attribute(body_, "width", x2 - x1 - 1);
  Attribute(body_, "height", y2 - y1 - 1);
  Attribute(body_, "fill", brushColour);
  AppendStroke(body_, penColour, penStyle);
  body_ += "/>\n";
}

void SvgCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  EndPath();
  if (x2 <= x1 || y2 <= y1) return;
  FollowClip();
  body_ += "<ellipse";
  // Inscribed in the same box as Rectangle: x1 0 and x2 10 give cx 5 and rx 4.5.
  Attribute(body_, "cx", (x1 + x2) / 2.0);
  Attribute(body_, "cy", (y1 + y2) / 2.0);
  Attribute(body_, "rx", (x2 - x1 - 1) / 2.0);
  Attribute(body_, "ry", (y2 - y1 - 1) / 2.0);
  Attribute(body_, "fill", brushColour);
  AppendStroke(body_, penColour, penStyle);
  body_ += "/>\n";
}

void SvgCanvas::TextOut(int x, int y, std::string_view text) {
  EndPath();
  if (text.empty()) return;
  FollowClip();
  const bool rotated = font.rotation != 0;
  if (rotated) {
    body_ += "<g transform=\"rotate(";
    AppendNumber(body_, -font.rotation);
    body_ += ' ';
    AppendNumber(body_, x);
    body_ += ' ';
    AppendNumber(body_, y);
    body_ += ")\">\n";
  }
  // A background in the brush colour, sized by estimated text metrics.
  body_ += "<rect";
  Attribute(body_, "x", x);
  Attribute(body_, "y", y);
  Attribute(body_, "width", EstimatedTextWidth(font, text));
  Attribute(body_, "height", EstimatedLineHeight(font));
  Attribute(body_, "fill", brushColour);
  body_ += "/>\n<text";
  Attribute(body_, "x", x);
  // The canvas's y is the text's top, while SVG places text by its baseline, so the ascent is
  // added.
  Attribute(body_, "y", y + EstimatedAscent(font));
  body_ += " font-family=\"";
  AppendEscaped(body_, font.face);
  body_ += ", sans-serif\"";
  Attribute(body_, "font-size", font.height);
  if (font.bold) body_ += " font-weight=\"bold\"";
  Attribute(body_, "fill", font.Colour());
  body_ += " xml:space=\"preserve\">";
  AppendEscaped(body_, text);
  body_ += "</text>\n";
  if (rotated) body_ += "</g>\n";
}

void SvgCanvas::Describe(std::string title, std::string description) {
  title_ = std::move(title);
  description_ = std::move(description);
}

std::string SvgCanvas::Document() {
  EndPath();
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  doc += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
  Attribute(doc, "width", width_);
  Attribute(doc, "height", height_);
  doc += " viewBox=\"0 0 ";
  AppendNumber(doc, width_);
  doc += ' ';
  AppendNumber(doc, height_);
  doc += "\">\n";
  // The title and description are written together, and only when either is set.
  if (!title_.empty() || !description_.empty()) {
    doc += "<title>";
    AppendEscaped(doc, title_);
    doc += "</title>\n<desc>";
    AppendEscaped(doc, description_);
    doc += "</desc>\n";
  }
  doc += body_;
  // Closes the group FollowClip left open for the last clip.
  if (groupClip_) doc += "</g>\n";
  doc += "</svg>\n";
  return doc;
}

}  // namespace polycryst::toolkit
