/*
 * Builds PNG bytes for the image tests without any files. EncodePng passes RGBA rows to
 * stb_image_write, whose callback appends each piece of output to a string. SolidPng fills such a
 * buffer with one opaque colour. PngHeader assembles only a signature and an IHDR chunk, so that
 * any claimed size, even zero or one far too large, can be handed to a decoder.
 */
#include "tests/skin_ui/ImageFixtures.h"

#include <zlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace skintest {

namespace {

// Writes the four bytes most significant first, the order PNG uses for chunk lengths, sizes and
// CRCs.
void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

// The stride is width × 4, so rgba must hold width × height × 4 bytes; stb hands the encoded bytes
// to the lambda, which appends them to png.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::string png;
  stbi_write_png_to_func([](void* context, void* data,
                            int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                         &png, width, height, 4, rgba.data(), width * 4);
  return png;
}

std::string SolidPng(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {red, green, blue, 255});
  return EncodePng(width, height, rgba);
}

// The result is 33 bytes long: 8 of signature, the length 13, then "IHDR" and 13 bytes of data,
// and a CRC computed by zlib over the type and the data, with nothing after it.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  std::string chunk = "IHDR";
  AppendBigEndian(chunk, width);
  AppendBigEndian(chunk, height);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  AppendBigEndian(png, 13);
  png += chunk;
  AppendBigEndian(png, static_cast<uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))));
  return png;
}

}  // namespace skintest
