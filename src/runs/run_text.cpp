/*
 * Reads and writes the run grammar. ParseRunText splits the text at colons, picks the mode from
 * the first part and the number of parts, and checks each number against its range. RunText writes
 * conditions back in a form that parses to the same values, and RunTextReason turns each error
 * into its message.
 */
#include "runs/run_text.hpp"

#include <cstdio>
#include <vector>

#include "sim/field.hpp"
#include "sim/nucleation.hpp"
#include "toolkit/convert.hpp"

namespace polycryst::runs {

namespace {

// Splits "a:b:c" at ':'.
std::vector<std::string_view> SplitColons(std::string_view s) {
  // There is always at least one part: text with no colon gives itself, and "a::b" gives "a", an
  // empty part and "b".
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = s.find(':', start);
    parts.push_back(s.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return parts;
}

std::optional<int> IntegerIn(std::string_view text, int low, int high) {
  const auto v = toolkit::ParseInteger(text);
  // Both bounds are included, so a range of 1 to 180 takes 1 and 180.
  if (!v || *v < low || *v > high) return std::nullopt;
  return *v;
}

std::optional<double> RateIn(std::string_view text) {
  const auto v = toolkit::ParseReal(text);
  if (!v || !sim::IsNucleationRate(*v)) return std::nullopt;
  return *v;
}

// The shortest text that reads back as the same double; three digits at least, so that
// no rate (0.1 to 100) takes an exponent.
std::string RateText(double rate) {
  char text[32];
  // For 2.5, "%.3g" gives "2.5", which reads back equal, so the loop stops at three digits; 17
  // significant digits read back any finite double.
  for (int digits = 3; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, rate);
    if (toolkit::ParseReal(text) == rate) break;
  }
  return text;
}

}  // namespace

RunTextResult ParseRunText(std::string_view text, const sim::RunConditions& conditions) {
  const auto parts = SplitColons(text);
  sim::RunConditions run = conditions;
  // Each mode needs its exact number of parts, so "spherulite:5:3" is NotARun rather than a
  // spherulite with a stray height.
  if (parts[0] == "spherulite" && parts.size() == 2) {
    run.mode = store::SlotMode::Spherulite;
  } else if (parts[0] == "cylindrite" && parts.size() == 3) {
    run.mode = store::SlotMode::Cylindrite;
  } else if (parts[0] == "sporadic" && parts.size() == 2) {
    const auto rate = RateIn(parts[1]);
    if (!rate) return {std::nullopt, RunTextError::BadRate};
    run.mode = store::SlotMode::Sporadic;
    // A sporadic run returns here, with its nuclei and height set to 0 and only its rate checked.
    run.nuclei = 0;
    run.height = 0;
    run.rate = *rate;
    return {run, RunTextError::None};
  } else {
    return {std::nullopt, RunTextError::NotARun};
  }
  run.rate = 0.0;
  // Nuclei are checked before the height, so "cylindrite:0:500" reports BadNuclei.
  const auto nuclei = IntegerIn(parts[1], 1, sim::MaxNuclei);
  if (!nuclei) return {std::nullopt, RunTextError::BadNuclei};
  run.nuclei = *nuclei;
  run.height = 0;
  if (run.mode == store::SlotMode::Cylindrite) {
    const auto height = IntegerIn(parts[2], 1, sim::MaxNeedleHeight);
    if (!height) return {std::nullopt, RunTextError::BadHeight};
    run.height = *height;
  }
  return {run, RunTextError::None};
}

std::string RunTextReason(RunTextError error) {
  switch (error) {
    case RunTextError::NotARun: return "a run is spherulite:N, cylindrite:N:H or sporadic:I";
    case RunTextError::BadNuclei:
      return "the number of nuclei N must be an integer from 1 to " + std::to_string(sim::MaxNuclei);
    case RunTextError::BadHeight:
      return "the cylindrite height H must be an integer from 1 to " + std::to_string(sim::MaxNeedleHeight);
    case RunTextError::BadRate: return "the nucleation rate I must be a number from 0.1 to 100";
    case RunTextError::None: break;
  }
  // Reached only for None, whose reason is the empty text.
  return {};
}

std::string RunText(const sim::RunConditions& conditions) {
  if (conditions.mode == store::SlotMode::Sporadic) return "sporadic:" + RateText(conditions.rate);
  if (conditions.mode == store::SlotMode::Cylindrite) {
    return "cylindrite:" + std::to_string(conditions.nuclei) + ':' + std::to_string(conditions.height);
  }
  // Any mode other than sporadic and cylindrite is written as a spherulite.
  return "spherulite:" + std::to_string(conditions.nuclei);
}

}  // namespace polycryst::runs
