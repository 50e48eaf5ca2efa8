// A build without libpng (the web build) makes no pictures.
#include "batch/png_writer.hpp"

namespace polycryst::batch {

bool EncodePng(const toolkit::Picture&, std::string&, std::string& error) {
  error = "this build writes no PNG pictures";
  return false;
}

}  // namespace polycryst::batch
