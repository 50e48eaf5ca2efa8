// A build without libpng (the web build) writes its pictures with the toolkit's encoder.
#include "batch/png_writer.hpp"
#include "toolkit/png_encoder.hpp"

namespace polycryst::batch {

bool EncodePng(const toolkit::Picture& picture, std::string& bytes, std::string& error) {
  bytes = toolkit::EncodePng(picture);
  if (bytes.empty()) error = "a picture without pixels has no PNG file";
  return !bytes.empty();
}

}  // namespace polycryst::batch
