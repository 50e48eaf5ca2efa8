/*
 * Encodes a picture as 8-bit RGB PNG bytes in memory with libpng's simplified write API: one call
 * sizes the buffer, a second fills it.
 */
#include "batch/png_writer.hpp"

#include <png.h>

#include <cstring>

namespace polycryst::batch {

bool EncodePng(const toolkit::Picture& picture, std::string& bytes, std::string& error) {
  png_image image;
  // The simplified API expects a zeroed structure with its version set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.Width());
  image.height = static_cast<png_uint_32>(picture.Height());
  image.format = PNG_FORMAT_RGB;
  const auto stride = static_cast<png_int_32>(picture.Stride());
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, picture.Bytes().data(), stride, nullptr)) {
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.Bytes().data(), stride, nullptr)) {
      bytes.resize(size);
      return true;
    }
  }
  // Either failed call leaves its reason in image.message, copied before the image is released.
  error = image.message;
  png_image_free(&image);
  return false;
}

}  // namespace polycryst::batch
