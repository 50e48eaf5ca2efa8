/*
 * Builds the report's text while keeping the byte range of each named part. Open stacks a region
 * whose end is npos until its Close, so Opens and Closes must pair in nesting order; NameAt then
 * finds the smallest part that holds a byte.
 */
#include "analysis/lab_report_page.hpp"

#include <utility>

namespace polycryst::analysis {

Page& Page::operator<<(std::string_view s) {
  text_ += s;
  return *this;
}

void Page::Open(std::string name) {
  open_.push_back(regions_.size());
  regions_.push_back({text_.size(), std::string::npos, std::move(name)});
}

void Page::Close() {
  regions_[open_.back()].end = text_.size();
  open_.pop_back();
}

void Page::Named(std::string name, std::string_view text) {
  Open(std::move(name));
  text_ += text;
  Close();
}

void Page::Cell(std::string name, std::string_view text, std::string_view cssClass) {
  Open(std::move(name));
  text_ += cssClass.empty() ? "<td>" : "<td class=\"" + std::string(cssClass) + "\">";
  text_ += text;
  text_ += "</td>";
  Close();
}

std::optional<std::string> Page::NameAt(std::size_t at) const {
  const Region* found = nullptr;
  for (const Region& r : regions_) {
    // A part not yet closed ends at npos and holds every later byte; with <=, a part of equal
    // length found later replaces the earlier one.
    if (r.begin <= at && at < r.end && (!found || r.end - r.begin <= found->end - found->begin)) found = &r;
  }
  return found ? std::optional(found->name) : std::nullopt;
}

}  // namespace polycryst::analysis
