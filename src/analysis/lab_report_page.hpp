#pragma once
// The report's document as it is written, with the places of its named parts ("seed",
// "statistics table line 2 n mean"): what FirstMismatch calls a difference inside them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace polycryst::analysis {

class Page {
 public:
  Page& operator<<(std::string_view s);
  // A named part from here to its Close; parts nest.
  void Open(std::string name);
  void Close();
  void Named(std::string name, std::string_view text);
  // A table cell of text that is already escaped.
  void Cell(std::string name, std::string_view text, std::string_view cssClass = {});

  const std::string& Text() const { return text_; }
  // The innermost named part that holds byte `at`.
  std::optional<std::string> NameAt(std::size_t at) const;

 private:
  struct Region {
    std::size_t begin, end;
    std::string name;
  };
  std::string text_;
  std::vector<Region> regions_;
  std::vector<std::size_t> open_;
};

}  // namespace polycryst::analysis
