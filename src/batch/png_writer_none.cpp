// A build without libpng (the web build) writes no pictures.
#include "batch/png_writer.hpp"

namespace polycryst::batch {

bool WritePng(const std::string&, const toolkit::Picture&, std::string& error) {
  error = "this build writes no PNG pictures";
  return false;
}

}  // namespace polycryst::batch
