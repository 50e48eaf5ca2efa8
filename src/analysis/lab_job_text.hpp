#pragma once
// A lab's setup and a job's outcome as text, for a front end that runs the jobs
// elsewhere (the page's web workers): what is read back equals what was written, every
// double bit for bit (written in C's hexadecimal form), the picture byte for byte.
//
// The text is words separated by blanks and line feeds: a first word that names what it
// holds, then the fields in a fixed order, a number for each enumeration, '-' for a
// figure that does not exist; a picture's bytes in one word of Base64. A reader takes
// nothing but a whole text of its kind.

#include <optional>
#include <string>
#include <string_view>

#include "analysis/lab.hpp"
#include "analysis/lab_run.hpp"

namespace polycryst::analysis {

std::string LabSetupText(const LabSetup& setup);
std::optional<LabSetup> ReadLabSetupText(std::string_view text);

std::string LabJobOutcomeText(const LabJobOutcome& outcome);
std::optional<LabJobOutcome> ReadLabJobOutcomeText(std::string_view text);

}  // namespace polycryst::analysis
