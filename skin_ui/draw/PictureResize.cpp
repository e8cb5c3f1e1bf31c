/*
 * Resizes a premultiplied picture in two passes. TapsFor works out, once per axis, which source
 * pixels each new pixel takes and with what weights. ResizePicture sums each row with the across
 * taps into unrounded Channels, then sums those columns with the down taps. Channels::Pixel rounds
 * the result back into a pixel.
 */
#include "skin_ui/draw/PictureResize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SkinUI {

namespace {

// The source pixels one new pixel takes along an axis, with their weights (summing to 1).
struct Taps {
  int32_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> TapsFor(int32_t from, int32_t to) {
  const double step = static_cast<double>(from) / to;
  std::vector<Taps> all(static_cast<size_t>(to));
  for (int32_t o = 0; o < to; ++o) {
    Taps& taps = all[static_cast<size_t>(o)];
    if (step <= 1.0) {
      // Enlarging: between the two source pixels nearest to the new pixel's centre, by distance;
      // beyond the edges the edge pixel stands.
      const double centre = std::clamp((o + 0.5) * step - 0.5, 0.0, static_cast<double>(from - 1));
      taps.first = static_cast<int32_t>(std::floor(centre));
      const auto far = static_cast<float>(centre - taps.first);
      taps.weights = {1.0f - far};
      // A second tap is added only inside the picture and only when it has weight. At equal sizes
      // each new pixel takes one source pixel with weight 1.
      if (taps.first + 1 < from && far > 0) taps.weights.push_back(far);
      continue;
    }
    // Reducing: the source pixels the new pixel covers, each by the share of it covered.
    const double begin = o * step;
    const double end = (o + 1) * step;
    taps.first = static_cast<int32_t>(std::floor(begin));
    // Capping last at from - 1 keeps rounding in end from reaching past the picture. With 3 pixels
    // reduced to 2, the step is 1.5 and the weights are 2/3 and 1/3, then 1/3 and 2/3.
    const int32_t last = std::min(from - 1, static_cast<int32_t>(std::ceil(end)) - 1);
    for (int32_t i = taps.first; i <= last; ++i) {
      const double covered = std::min<double>(end, i + 1) - std::max<double>(begin, i);
      taps.weights.push_back(static_cast<float>(std::max(0.0, covered) / step));
    }
  }
  return all;
}

struct Channels {
  float a = 0, r = 0, g = 0, b = 0;
  void Add(uint32_t pixel, float weight) {
    a += static_cast<float>(pixel >> 24) * weight;
    r += static_cast<float>((pixel >> 16) & 0xFF) * weight;
    g += static_cast<float>((pixel >> 8) & 0xFF) * weight;
    b += static_cast<float>(pixel & 0xFF) * weight;
  }
  void Add(const Channels& other, float weight) {
    a += other.a * weight;
    r += other.r * weight;
    g += other.g * weight;
    b += other.b * weight;
  }
  uint32_t Pixel() const {
    const auto byte = [](float value, uint32_t limit) {
      // The value is rounded, clamped to 0..255, then capped at limit.
      return std::min(limit, static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)));
    };
    const uint32_t alpha = byte(a, 255);
    // Premultiplied: no colour may exceed the alpha.
    return alpha << 24 | byte(r, alpha) << 16 | byte(g, alpha) << 8 | byte(b, alpha);
  }
};

}  // namespace

UIPixelImage ResizePicture(const UIPixelImage& picture, int32_t width, int32_t height) {
  // An unchanged size returns a copy of the picture without checking it.
  if (width == picture.width && height == picture.height) return picture;
  // Non-positive or oversized sizes, and a pixel vector that does not hold width × height pixels,
  // give an empty picture.
  if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0 || width > kMaxImageSide ||
      height > kMaxImageSide || int64_t{width} * height > kMaxImagePixels ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    return UIPixelImage{};
  const std::vector<Taps> across = TapsFor(picture.width, width);
  const std::vector<Taps> down = TapsFor(picture.height, height);

  // Rows first, kept unrounded, then columns.
  std::vector<Channels> rows(static_cast<size_t>(width) * static_cast<size_t>(picture.height));
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* source = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    Channels* row = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      const Taps& taps = across[static_cast<size_t>(x)];
      for (size_t i = 0; i < taps.weights.size(); ++i)
        row[x].Add(source[taps.first + static_cast<int32_t>(i)], taps.weights[i]);
    }
  }
  UIPixelImage out;
  out.width = width;
  out.height = height;
  out.hasAlpha = picture.hasAlpha;
  out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    const Taps& taps = down[static_cast<size_t>(y)];
    for (int32_t x = 0; x < width; ++x) {
      Channels sum;
      for (size_t i = 0; i < taps.weights.size(); ++i)
        sum.Add(rows[static_cast<size_t>(taps.first + static_cast<int32_t>(i)) * static_cast<size_t>(width) +
                     static_cast<size_t>(x)],
                taps.weights[i]);
      out.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = sum.Pixel();
    }
  }
  return out;
}

}  // namespace SkinUI
