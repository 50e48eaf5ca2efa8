#pragma once
// Reading back the CSV and TSV texts the program writes: fields, and rows by header.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace polycryst::testing {

// The fields of s between the separators; a trailing separator ends with an empty field.
inline std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(s);
  while (std::getline(in, field, sep)) fields.push_back(field);
  if (!s.empty() && s.back() == sep) fields.emplace_back();
  return fields;
}

// The rows of a CSV or TSV text, each a map from its column's header.
inline std::vector<std::map<std::string, std::string>> Rows(const std::string& text, char sep) {
  const auto lines = Split(text, '\n');
  const auto header = Split(lines.at(0), sep);
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const auto cells = Split(lines[i], sep);
    EXPECT_EQ(cells.size(), header.size()) << lines[i];
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < header.size() && c < cells.size(); ++c) row[header[c]] = cells[c];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace polycryst::testing
