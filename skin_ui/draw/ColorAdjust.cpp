#include "skin_ui/draw/ColorAdjust.h"

#include <algorithm>
#include <cmath>

#include "skin_ui/draw/ImageDecoder.h"

namespace SkinUI {

namespace {

struct Hsl {
  double hue;  // degrees, 0 up to 360
  double saturation;
  double lightness;
};

// Which channel is highest is decided on the bytes: 32-bit x86 code computes in the x87's wider
// registers, where a double compared with a stored copy of itself need not be equal.
Hsl ToHsl(uint32_t red, uint32_t green, uint32_t blue) {
  const uint32_t highest = std::max({red, green, blue});
  const uint32_t lowest = std::min({red, green, blue});
  const double high = highest / 255.0;
  const double low = lowest / 255.0;
  const double lightness = (high + low) / 2;
  if (highest == lowest) return Hsl{0, 0, lightness};
  const double range = high - low;
  const double saturation = lightness > 0.5 ? range / (2 - high - low) : range / (high + low);
  const double r = red / 255.0;
  const double g = green / 255.0;
  const double b = blue / 255.0;
  double hue;
  if (highest == red)
    hue = (g - b) / range + (green < blue ? 6 : 0);
  else if (highest == green)
    hue = (b - r) / range + 2;
  else
    hue = (r - g) / range + 4;
  return Hsl{hue * 60, saturation, lightness};
}

// One channel of the way back, `hue` degrees from the channel's own direction.
double Channel(double low, double high, double hue) {
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360;
  if (hue < 60) return low + (high - low) * hue / 60;
  if (hue < 180) return high;
  if (hue < 240) return low + (high - low) * (240 - hue) / 60;
  return low;
}

uint32_t ToByte(double value) { return static_cast<uint32_t>(std::clamp(std::lround(value * 255), 0L, 255L)); }

}  // namespace

UIColor AdjustColor(UIColor color, const UIColorAdjustment& adjustment) {
  // The round trip through HSL is exact in theory, but its last rounding may not be on every
  // floating-point unit: the identity promises the colour unchanged, so it is not computed.
  if (adjustment.IsIdentity()) return color;
  Hsl hsl = ToHsl((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
  hsl.hue = std::fmod(hsl.hue + (adjustment.hue - 180), 360.0);
  if (hsl.hue < 0) hsl.hue += 360;
  hsl.saturation = std::clamp(hsl.saturation * adjustment.saturation / 100, 0.0, 1.0);
  hsl.lightness = std::clamp(hsl.lightness * adjustment.lightness / 100, 0.0, 1.0);
  double r = hsl.lightness;
  double g = hsl.lightness;
  double b = hsl.lightness;
  if (hsl.saturation > 0) {
    const double high = hsl.lightness < 0.5 ? hsl.lightness * (1 + hsl.saturation)
                                            : hsl.lightness + hsl.saturation - hsl.lightness * hsl.saturation;
    const double low = 2 * hsl.lightness - high;
    r = Channel(low, high, hsl.hue + 120);
    g = Channel(low, high, hsl.hue);
    b = Channel(low, high, hsl.hue - 120);
  }
  return (color & 0xFF000000) | ToByte(r) << 16 | ToByte(g) << 8 | ToByte(b);
}

uint32_t UnpremultiplyPixel(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 0) return 0;
  uint32_t result = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t value = (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha;
    result |= std::min<uint32_t>(value, 255) << shift;
  }
  return result;
}

void AdjustPremultipliedPixels(const uint32_t* from, uint32_t* to, size_t count, const UIColorAdjustment& adjustment) {
  if (adjustment.IsIdentity()) {
    std::copy(from, from + count, to);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pixel = from[i];
    const uint32_t alpha = pixel >> 24;
    if (alpha == 0) {
      to[i] = pixel;
      continue;
    }
    const UIColor adjusted = AdjustColor(alpha == 255 ? pixel : UnpremultiplyPixel(pixel), adjustment);
    to[i] = alpha == 255 ? adjusted
                         : PremultiplyPixel(static_cast<uint8_t>(adjusted >> 16), static_cast<uint8_t>(adjusted >> 8),
                                            static_cast<uint8_t>(adjusted), static_cast<uint8_t>(alpha));
  }
}

}  // namespace SkinUI
