#pragma once
// The report's style sheet, kept apart from the code that writes the page.

#include <string_view>

namespace polycryst::analysis {

std::string_view LabReportStyle();

}  // namespace polycryst::analysis
