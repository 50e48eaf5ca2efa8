// The toolkit's PNG encoder and its compressor on any input: zlib must inflate the
// stream to the data, libpng must read the picture back pixel for pixel. The input's
// first byte is the picture's width less one, the second how many times the rest is
// repeated (1 to 16, for matches as far back as the window reaches); the data, cut to
// whole rows, are the picture's pixels.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.hpp"
#include "toolkit/deflate.hpp"
#include "toolkit/png_encoder.hpp"

namespace {

using polycryst::toolkit::Picture;

void CheckStream(const std::vector<std::uint8_t>& data, polycryst::toolkit::DataRows rows) {
  std::string stream;
  polycryst::toolkit::AppendZlibStream(data, rows, stream);
  std::vector<std::uint8_t> back(data.size() + 1);
  uLongf size = static_cast<uLongf>(back.size());
  const int status =
      uncompress(back.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  FUZZ_REQUIRE(status == Z_OK, "zlib: %d on %zu bytes, rows of %zu", status, data.size(), rows.rowBytes);
  back.resize(size);
  FUZZ_REQUIRE(back == data, "%zu bytes back of %zu, rows of %zu", back.size(), data.size(), rows.rowBytes);
}

void CheckPicture(const Picture& picture) {
  const std::string png = polycryst::toolkit::EncodePng(picture);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  FUZZ_REQUIRE(png_image_begin_read_from_memory(&image, png.data(), png.size()), "libpng: %s", image.message);
  image.format = PNG_FORMAT_RGB;
  Picture back(static_cast<int>(image.width), static_cast<int>(image.height));
  const bool read = png_image_finish_read(&image, nullptr, back.Bytes().data(), 0, nullptr);
  FUZZ_REQUIRE(read, "libpng: %s", image.message);
  FUZZ_REQUIRE(back == picture, "%d x %d read back other pixels", picture.Width(), picture.Height());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 2) return 0;
  const int width = input[0] + 1;
  std::vector<std::uint8_t> data;
  for (int copy = 0; copy <= input[1] % 16; ++copy) data.insert(data.end(), input + 2, input + size);

  const std::size_t stride = 3 * static_cast<std::size_t>(width);
  CheckStream(data, {});
  CheckStream(data, {stride + 1, 3});

  const auto height = static_cast<int>(data.size() / stride);
  if (height == 0) return 0;
  Picture picture(width, height);
  std::copy_n(data.begin(), picture.Bytes().size(), picture.Bytes().begin());
  CheckPicture(picture);
  return 0;
}
