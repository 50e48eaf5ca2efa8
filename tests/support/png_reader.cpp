/*
 * Decodes PNG files or bytes through libpng's simplified API: each entry point reads the header
 * into a zeroed, versioned image, then one shared step writes the pixels into a picture.
 */
#include "support/png_reader.hpp"

#include <png.h>

#include <cstring>

namespace polycryst::testing {

namespace {

// The picture of an image whose header libpng has read; nullopt if the rest is bad.
std::optional<toolkit::Picture> FinishRead(png_image& image) {
  // libpng converts whatever layout the source has to RGB as it writes the rows at the picture's
  // stride.
  image.format = PNG_FORMAT_RGB;
  toolkit::Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, picture.Bytes().data(), static_cast<png_int_32>(picture.Stride()),
                             nullptr)) {
    // Frees libpng's state for the image on failure; a successful finish read frees it itself.
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

png_image NewImage() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

}  // namespace

std::optional<toolkit::Picture> ReadPng(const std::string& path) {
  png_image image = NewImage();
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  return FinishRead(image);
}

std::optional<toolkit::Picture> DecodePng(std::string_view bytes) {
  png_image image = NewImage();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  return FinishRead(image);
}

}  // namespace polycryst::testing
